# zv_embed(<target> <symbol> <file>)
# Compiles <file> into <target> with the assembler's .incbin and declares
#   std::span<const unsigned char> <symbol>();
# in the generated header embedded/<symbol>.hpp. Nothing is read from disk at run time.
function(zv_embed target symbol file)
  get_filename_component(abs "${file}" ABSOLUTE)
  set(dir "${CMAKE_BINARY_DIR}/generated/embedded")
  file(MAKE_DIRECTORY "${dir}")
  if(WIN32)
    set(section ".section .rdata,\\\"dr\\\"")
    # COFF has no .previous; the compiler's own code follows in .text.
    set(back ".text")
  else()
    set(section ".section .rodata")
    set(back ".previous")
  endif()
  file(WRITE "${dir}/${symbol}.hpp.tmp"
"#pragma once\n#include <span>\nstd::span<const unsigned char> ${symbol}();\n")
  file(COPY_FILE "${dir}/${symbol}.hpp.tmp" "${dir}/${symbol}.hpp" ONLY_IF_DIFFERENT)
  file(WRITE "${dir}/${symbol}.cpp.tmp"
"#include \"${symbol}.hpp\"\n\
__asm__(\"${section}\\n\"\n\
        \".balign 16\\n\"\n\
        \"zv_blob_${symbol}_begin:\\n\"\n\
        \".incbin \\\"${abs}\\\"\\n\"\n\
        \"zv_blob_${symbol}_end:\\n\"\n\
        \".byte 0\\n\"\n\
        \".globl zv_blob_${symbol}_begin\\n\"\n\
        \".globl zv_blob_${symbol}_end\\n\"\n\
        \"${back}\\n\");\n\
extern \"C\" const unsigned char zv_blob_${symbol}_begin[];\n\
extern \"C\" const unsigned char zv_blob_${symbol}_end[];\n\
std::span<const unsigned char> ${symbol}() { return {zv_blob_${symbol}_begin, zv_blob_${symbol}_end}; }\n")
  file(COPY_FILE "${dir}/${symbol}.cpp.tmp" "${dir}/${symbol}.cpp" ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE "${dir}/${symbol}.cpp")
  set_source_files_properties("${dir}/${symbol}.cpp" PROPERTIES OBJECT_DEPENDS "${abs}")
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()
