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
  add_executable(zv_unicode_tabulky_gen "${CMAKE_SOURCE_DIR}/cmake/unicode_tabulky_gen.cpp")
  set(out "${CMAKE_BINARY_DIR}/generated/unicode_tabulky.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND zv_unicode_tabulky_gen ${files} "${out}"
    DEPENDS zv_unicode_tabulky_gen ${files}
    COMMENT "Generating the Unicode tables"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
