# zv_unicode_tables(<target>): generates the Unicode range tables from the
# distribution's unicode-data files at build time and compiles them into <target>.
set(ZV_UNICODE_DATA_DIR "/usr/share/unicode" CACHE PATH "Folder with UnicodeData.txt, PropList.txt and DerivedCoreProperties.txt")

function(zv_unicode_tables target)
  set(files "${ZV_UNICODE_DATA_DIR}/UnicodeData.txt" "${ZV_UNICODE_DATA_DIR}/PropList.txt"
            "${ZV_UNICODE_DATA_DIR}/DerivedCoreProperties.txt")
  foreach(f IN LISTS files)
    if(NOT EXISTS "${f}")
      message(FATAL_ERROR "${f} is missing (Debian package unicode-data)")
    endif()
  endforeach()
  set(gen_source "${CMAKE_SOURCE_DIR}/cmake/unicode_tabulky_gen.cpp")
  if(CMAKE_CROSSCOMPILING)
    # The generator runs during the build, so it is built for this machine.
    set(ZV_HOST_CXX "c++" CACHE STRING "The build machine's C++ compiler, for tools run during a cross build")
    set(gen "${CMAKE_BINARY_DIR}/host-tools/zv_unicode_tabulky_gen")
    add_custom_command(
      OUTPUT "${gen}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/host-tools"
      COMMAND ${ZV_HOST_CXX} -std=c++20 -O2 -o "${gen}" "${gen_source}"
      DEPENDS "${gen_source}"
      COMMENT "Building the Unicode table generator for the build machine"
      VERBATIM)
  else()
    add_executable(zv_unicode_tabulky_gen "${gen_source}")
    set(gen zv_unicode_tabulky_gen)
  endif()
  set(out "${CMAKE_BINARY_DIR}/generated/unicode_tabulky.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${gen}" ${files} "${out}"
    DEPENDS "${gen}" ${files}
    COMMENT "Generating the Unicode tables"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
