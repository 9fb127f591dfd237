# cmake -DZV_WEB=<web folder> [-DZV_NPM=<npm>] [-DZV_STAMP=<file>] -P npm_ci.cmake
# Installs the pages' packages (npm ci) only when node_modules was not
# installed from the present package.json and package-lock.json, so that one
# build (or a test step) installing never makes another build pack its pages
# again. What was installed is judged by content, never by times: npm writes
# node_modules/.package-lock.json from the lock file alone, so a plain `npm ci`
# by another step leaves the record below valid. Builds share web/node_modules;
# a lock keeps two installs from running at once. ZV_STAMP, when given, is
# rewritten only when the packages change: the pages depend on it.
file(READ "${ZV_WEB}/package.json" manifest)
file(READ "${ZV_WEB}/package-lock.json" lock)
string(SHA256 wanted "${manifest}${lock}")
set(record "${ZV_WEB}/.zv-npm-ci.stav")
set(hidden_lock "${ZV_WEB}/node_modules/.package-lock.json")

function(installed_state out_var)
  set(state "")
  if(EXISTS "${hidden_lock}")
    file(SHA256 "${hidden_lock}" state)
  endif()
  set(${out_var} "${wanted} ${state}" PARENT_SCOPE)
endfunction()

file(LOCK "${ZV_WEB}/.zv-npm-ci.lock" GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE locked)
if(NOT locked STREQUAL "0")
  message(FATAL_ERROR "npm_ci: cannot lock ${ZV_WEB}/.zv-npm-ci.lock: ${locked}")
endif()
set(recorded "")
if(EXISTS "${record}")
  file(READ "${record}" recorded)
endif()
installed_state(now)
if(NOT recorded STREQUAL now OR NOT EXISTS "${hidden_lock}")
  message(STATUS "Installing the pages' packages (npm ci)")
  if(NOT ZV_NPM)
    find_program(ZV_NPM npm REQUIRED)
  endif()
  execute_process(COMMAND "${ZV_NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${ZV_WEB}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${record}")
    message(FATAL_ERROR "npm ci failed in ${ZV_WEB}")
  endif()
  installed_state(now)
  file(WRITE "${record}" "${now}")
endif()
file(LOCK "${ZV_WEB}/.zv-npm-ci.lock" RELEASE)

if(ZV_STAMP)
  file(WRITE "${ZV_STAMP}.tmp" "${wanted}")
  file(COPY_FILE "${ZV_STAMP}.tmp" "${ZV_STAMP}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZV_STAMP}.tmp")
endif()
