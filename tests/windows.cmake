# What of the tests the Windows build leaves out, decided from the sources so
# that new tests need no entry here:
# - labels that need Linux services: live (root, network namespaces), keyring
#   (the Secret Service) and gui (GTK);
# - sources that use POSIX calls or headers, or liblz4, which Debian has no
#   mingw build of;
# - sources that include a support header whose own source was left out.
set(ZV_WINDOWS_UNPORTABLE_REGEX
  "#include <(unistd|fcntl|dlfcn|poll|pthread|gtk/gtk|lz4|brotli/[a-z]+|libsecret/[a-z]+|sys/[a-z]+|netinet/[a-z]+|arpa/[a-z]+|linux/[a-z_]+)\\.h>|[^_a-z](setenv|unsetenv|mkdtemp|getuid|geteuid)\\(")

# Left out by name: they link a left-out support source through a header of
# another name (the fuzz seeds are compressed with liblz4).
set(ZV_WINDOWS_LEFT_OUT framing_fuzz_test
  # This build has no HTTP transport and no signature check (no mingw libcurl
  # or libsodium); the tests of both start Node and minisign as POSIX children.
  klient_test sit_test minisign_test)

# Cases that check Linux behaviour inside otherwise portable programs: Linux
# error texts, path bytes that are not UTF-8, HOME and Wine-prefix layouts,
# symbolic links, /proc, and TZ set from inside the process (Windows takes the
# zone from the system; local_time_windows_test covers it there).
set(ZV_WINDOWS_SKIPPED_CASES
  "boj_test=Boj.RecordingsFolderThatIsNotUtf8IsShownWithReplacements"
  "klient_txt_hledani_test=WinePaths.*:FakeHome.*:GameSearchRoots.NoHomeAndNoPrefixMeansNoPlaces"
  "klient_txt_sledovani_test=ClientTxtTail.ALargeFileWithoutLineFeedsGivesNothingAndAMissingFileFails"
  "klient_txt_cas_test=ClientTxtTime.LocalClockUnderTheComputersRules:ClientTxtTime.EachReadTimeMovesTheReferenceAlsoWithoutAnEvent"
  "npcap_capture_test=NpcapLibrary.ALibraryWithoutAnEntryPointIsRefusedNamingIt"
  "ucet_prikazy_test=UcetCekejNaPrihlaseni.ThreadThatCannotStartClosesTheListenerAndAnswersTheError"
  # Windows refuses to replace a file that a reader holds open, so a save may
  # fail while the test's reader looks; the program retries such saves later.
  "historie_soubor_test=HistoryFile.ConcurrentSavesDeletesAndReadsNeverLoseOrTearTheFile"
  # Wine refuses to grow a file beyond the disk's free space, so the fixtures of
  # sparse files up to 1 GiB fail on a small disk; the Linux run covers them.
  "recordings_folder_test=RecordingsFolder.SizeLimitKeepsRoomForTheReserve:RecordingsFolder.ExactlyTwoGibIsKeptOneByteMoreIsNot:RecordingsFolder.UndeletableEntryDoesNotStopTheSizeWalk:RecordingsFolder.ALinkIsNoRecordingAndSizesComeFromTheEntriesThemselves"
  # Calling every command runs the real schtasks, netsh and raw sockets; wine
  # runs them only in part, and under load its schtasks or the exit after a
  # real capture can hang. The portable parts of those commands have their own tests.
  "dispatch_test=Dispatcher.HandlesEachOfTheCommandsAndAnswersOnce"
  "poe2_prikazy_test=Poe2Commands.FollowReportStateAndStop:Poe2Commands.FollowingTheSameFileTwiceLeavesOneFollower:Poe2Commands.AnUnreadableFollowedFileIsTheSystemsErrorText:Poe2FindCommand.AnswersTheFoundFilesAsTexts")

# Environment of single programs under wine. The other programs run in UTC,
# the zone the tests that set TZ for themselves assume.
set(ZV_WINDOWS_TEST_ENVIRONMENT
  "local_time_windows_test=TZ=Europe/Prague")

function(zv_windows_test_environment name out_var)
  set(${out_var} "TZ=UTC" PARENT_SCOPE)
  foreach(entry IN LISTS ZV_WINDOWS_TEST_ENVIRONMENT)
    if(entry MATCHES "^${name}=(.*)$")
      set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The arguments that leave a program's skipped cases out, into out_var.
function(zv_windows_case_filter name out_var)
  set(${out_var} "" PARENT_SCOPE)
  foreach(entry IN LISTS ZV_WINDOWS_SKIPPED_CASES)
    if(entry MATCHES "^${name}=(.*)$")
      set(${out_var} "--gtest_filter=-${CMAKE_MATCH_1}" PARENT_SCOPE)
      string(REPLACE ":" ", " cases "${CMAKE_MATCH_1}")
      message(STATUS "Windows build leaves out of ${name}: ${cases}")
    endif()
  endforeach()
endfunction()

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
      list(APPEND dropped "${src}|POSIX, liblz4 or Brotli")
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

# Stand-in console tools for the Windows-layer tests, one per file in
# podpora/windows_nastroje, each built as <name>.exe into ZV_TEST_TOOL_DIR.
function(zv_windows_test_tools)
  set(ZV_TEST_TOOL_DIR "${CMAKE_CURRENT_BINARY_DIR}/nastroje" PARENT_SCOPE)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/podpora/windows_nastroje/*.cpp")
  set(tools "")
  foreach(src IN LISTS sources)
    get_filename_component(name "${src}" NAME_WE)
    add_executable(zv_tool_${name} "${src}")
    set_target_properties(zv_tool_${name} PROPERTIES OUTPUT_NAME "${name}"
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/nastroje")
    target_link_options(zv_tool_${name} PRIVATE -municode)
    list(APPEND tools zv_tool_${name})
  endforeach()
  set(ZV_TEST_TOOLS "${tools}" PARENT_SCOPE)
endfunction()
