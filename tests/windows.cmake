# What of the tests the Windows build leaves out, decided from the sources so
# that new tests need no entry here:
# - labels that need Linux services: live (root, network namespaces), keyring
#   (the Secret Service) and gui (GTK);
# - sources that use POSIX calls or headers, or liblz4, which Debian has no
#   mingw build of;
# - sources that include a support header whose own source was left out.
set(ZV_WINDOWS_UNPORTABLE_REGEX
  "#include <(unistd|fcntl|dlfcn|poll|pthread|lz4|libsecret/[a-z]+|sys/[a-z]+|netinet/[a-z]+|arpa/[a-z]+|linux/[a-z_]+)\\.h>|[^_a-z](setenv|unsetenv|mkdtemp|getuid|geteuid)\\(")

# Left out by name: they link a left-out support source through a header of
# another name (the fuzz seeds are compressed with liblz4).
set(ZV_WINDOWS_LEFT_OUT framing_fuzz_test)

set_property(GLOBAL PROPERTY ZV_WINDOWS_DROPPED_HEADERS "")

function(zv_windows_drop_unportable list_var)
  set(kept "")
  set(dropped "")
  foreach(src IN LISTS ${list_var})
    get_filename_component(name "${src}" NAME_WE)
    file(STRINGS "${src}" hits REGEX "${ZV_WINDOWS_UNPORTABLE_REGEX}")
    if(name MATCHES "_(live|keyring|gui)_test$")
      list(APPEND dropped "${src}|label")
    elseif(name IN_LIST ZV_WINDOWS_LEFT_OUT)
      list(APPEND dropped "${src}|by name")
    elseif(hits)
      list(APPEND dropped "${src}|POSIX or liblz4")
    else()
      list(APPEND kept "${src}")
    endif()
  endforeach()
  # Then whatever includes a left-out support header, until nothing changes.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    get_property(headers GLOBAL PROPERTY ZV_WINDOWS_DROPPED_HEADERS)
    foreach(entry IN LISTS dropped)
      string(REGEX REPLACE "\\|.*" "" src "${entry}")
      if(src MATCHES "/podpora/([^/]+)\\.cpp$" AND NOT CMAKE_MATCH_1 IN_LIST headers)
        set_property(GLOBAL APPEND PROPERTY ZV_WINDOWS_DROPPED_HEADERS "${CMAKE_MATCH_1}")
        set(changed TRUE)
      endif()
    endforeach()
    get_property(headers GLOBAL PROPERTY ZV_WINDOWS_DROPPED_HEADERS)
    set(still "")
    foreach(src IN LISTS kept)
      set(needs "")
      foreach(h IN LISTS headers)
        file(STRINGS "${src}" uses REGEX "#include \"(podpora/)?${h}\\.hpp\"")
        if(uses)
          set(needs "${h}")
          break()
        endif()
      endforeach()
      if(needs)
        list(APPEND dropped "${src}|needs ${needs}")
        set(changed TRUE)
      else()
        list(APPEND still "${src}")
      endif()
    endforeach()
    set(kept "${still}")
  endwhile()
  foreach(entry IN LISTS dropped)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 src)
    list(GET parts 1 reason)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    message(STATUS "Windows build leaves out ${rel} (${reason})")
  endforeach()
  set(${list_var} "${kept}" PARENT_SCOPE)
endfunction()
