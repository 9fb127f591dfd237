# Builds the pages (npm ci + vite build) and compiles them into zv_core: one
# blob of Brotli streams and a generated table of paths, offsets and policy
# hashes. The program never reads its pages from disk.
find_program(ZV_NPM npm REQUIRED)
find_program(ZV_NODE node REQUIRED)

set(zv_web_src "${CMAKE_CURRENT_LIST_DIR}")
# Real pictures (game tiles, icons...) are not in the sources: the pages draw placeholders. A folder
# with the subfolders hry/, ikony-*/ and podpora/ named here is added to the embedded pages.
set(ZV_PICTURES_DIR "" CACHE PATH "Folder of pictures added to the embedded pages under /hry/, /ikony-*/, /podpora/")
set(zv_web_gen "${CMAKE_BINARY_DIR}/generated/web")
file(GLOB_RECURSE zv_web_inputs CONFIGURE_DEPENDS "${zv_web_src}/src/*" "${zv_web_src}/static/*")
set(zv_web_pictures)
if(ZV_PICTURES_DIR)
  file(GLOB_RECURSE zv_web_pictures_inputs CONFIGURE_DEPENDS "${ZV_PICTURES_DIR}/*")
  list(APPEND zv_web_inputs ${zv_web_pictures_inputs})
  set(zv_web_pictures COMMAND "${ZV_NODE}" "${zv_web_src}/scripts/obrazky.mjs" "${ZV_PICTURES_DIR}" "${zv_web_gen}/out")
endif()
# A data folder with the real tables and pictures (the pet names in peti-nazvy.json, the map icons in
# ikony-mapy/) replaces the placeholders of static/ file by file before the pages are packed.
set(ZV_WEB_DATA "" CACHE PATH "Folder whose files replace the pages' placeholder data files")
set(zv_web_data_copy)
if(ZV_WEB_DATA)
  file(GLOB_RECURSE zv_web_data_inputs CONFIGURE_DEPENDS "${ZV_WEB_DATA}/*")
  list(APPEND zv_web_inputs ${zv_web_data_inputs})
  set(zv_web_data_copy COMMAND "${CMAKE_COMMAND}" -E copy_directory "${ZV_WEB_DATA}" "${zv_web_gen}/out")
endif()
list(APPEND zv_web_inputs
  "${zv_web_src}/svelte.config.js" "${zv_web_src}/vite.config.ts" "${zv_web_src}/tsconfig.json"
  "${zv_web_src}/scripts/zabal.mjs" "${zv_web_src}/scripts/obrazky.mjs")

# Checked on every build, installed only when the packages changed; the stamp
# changes only then, so the pages are not packed again for another build's install.
add_custom_target(zv_web_packages
  COMMAND "${CMAKE_COMMAND}" "-DZV_NPM=${ZV_NPM}" "-DZV_WEB=${zv_web_src}" "-DZV_STAMP=${zv_web_gen}/baliky.stamp"
          -P "${zv_web_src}/npm_ci.cmake"
  BYPRODUCTS "${zv_web_gen}/baliky.stamp"
  COMMENT "Checking the pages' packages"
  VERBATIM)

# The pages ask the same hosts that the program's HTTP scope admits: a deployment's ZV_HOST_* settings reach the
# pages' build as VITE_ZV_HOST_*; unset ones keep the pages' neutral defaults.
set(zv_web_hosts)
foreach(setting ZV_HOST_AION2_WEB ZV_HOST_MAIN_WEB ZV_HOST_POE2_WEB ZV_HOST_CHAT_AVATARS ZV_HOST_PUBLISHER_AION2_API
        ZV_HOST_PUBLISHER_SEARCH_API ZV_HOST_PUBLISHER_TW_WEB)
  if(NOT "${${setting}}" STREQUAL "")
    list(APPEND zv_web_hosts "VITE_${setting}=${${setting}}")
  endif()
endforeach()

add_custom_command(
  OUTPUT "${zv_web_gen}/stranky.bin" "${zv_web_gen}/vlozene_stranky_tabulka.cpp"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${zv_web_gen}/out"
  COMMAND "${CMAKE_COMMAND}" -E env "ZV_WEB_OUT=${zv_web_gen}/out" ${zv_web_hosts}
          "${ZV_NODE}" "${zv_web_src}/node_modules/vite/bin/vite.js" build --logLevel warn
  ${zv_web_pictures}
  ${zv_web_data_copy}
  COMMAND "${ZV_NODE}" "${zv_web_src}/scripts/zabal.mjs" "${zv_web_gen}/out"
          "${zv_web_gen}/stranky.bin" "${zv_web_gen}/vlozene_stranky_tabulka.cpp" zv_web_blob
  DEPENDS "${zv_web_gen}/baliky.stamp" ${zv_web_inputs}
  WORKING_DIRECTORY "${zv_web_src}"
  COMMENT "Building and packing the pages"
  VERBATIM)

target_sources(zv_core PRIVATE "${zv_web_gen}/vlozene_stranky_tabulka.cpp")
zv_embed(zv_core zv_web_blob "${zv_web_gen}/stranky.bin")
