# cmake -DZV_WEB=<web folder> [-DZV_NPM=<npm>] [-DZV_STAMP=<file>] -P npm_ci.cmake
# Installs the pages' packages (npm ci) only when package.json or
# package-lock.json differ from what node_modules was installed from, so that
# one build (or the test command) reinstalling never makes another build pack
# its pages again. Builds share web/node_modules; a lock keeps two installs
# from running at once. ZV_STAMP, when given, is rewritten only when the
# packages change: the pages depend on it rather than on node_modules' times.
file(READ "${ZV_WEB}/package.json" manifest)
file(READ "${ZV_WEB}/package-lock.json" lock)
string(SHA256 wanted "${manifest}${lock}")
set(mark "${ZV_WEB}/node_modules/.zv-instalace")

file(LOCK "${ZV_WEB}/.zv-npm-ci.lock" GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE locked)
if(NOT locked STREQUAL "0")
  message(FATAL_ERROR "npm_ci: cannot lock ${ZV_WEB}/.zv-npm-ci.lock: ${locked}")
endif()
set(installed "")
if(EXISTS "${mark}")
  file(READ "${mark}" installed)
endif()
if(NOT installed STREQUAL wanted)
  message(STATUS "Installing the pages' packages (npm ci)")
  if(NOT ZV_NPM)
    find_program(ZV_NPM npm REQUIRED)
  endif()
  execute_process(COMMAND "${ZV_NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${ZV_WEB}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${ZV_WEB}")
  endif()
  file(WRITE "${mark}" "${wanted}")
endif()
file(LOCK "${ZV_WEB}/.zv-npm-ci.lock" RELEASE)

if(ZV_STAMP)
  file(WRITE "${ZV_STAMP}.tmp" "${wanted}")
  file(COPY_FILE "${ZV_STAMP}.tmp" "${ZV_STAMP}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZV_STAMP}.tmp")
endif()
