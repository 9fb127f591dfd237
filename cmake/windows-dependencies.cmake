# The Windows build takes header-only libraries from the host's /usr/include,
# each through a folder of its own so that no Linux system header comes along,
# and builds GoogleTest from Debian's source package with the cross compiler.
# liblz4 and brotli have no mingw builds in Debian: the product decodes LZ4
# itself, and only the tests and benchmarks that compress with liblz4 need it.
set(ZV_HOST_INCLUDE_DIR "/usr/include" CACHE PATH "Host folder holding nlohmann/ and pcap/")
set(ZV_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest package)")

set(zv_borrowed "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${zv_borrowed}")
foreach(dir IN ITEMS nlohmann pcap)
  if(NOT EXISTS "${ZV_HOST_INCLUDE_DIR}/${dir}")
    message(FATAL_ERROR "${ZV_HOST_INCLUDE_DIR}/${dir} is missing (Debian packages nlohmann-json3-dev, libpcap-dev)")
  endif()
  file(CREATE_LINK "${ZV_HOST_INCLUDE_DIR}/${dir}" "${zv_borrowed}/${dir}" SYMBOLIC)
endforeach()

add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${zv_borrowed}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
set(PCAP_INCLUDE_DIR "${zv_borrowed}")

if(ZV_BUILD_TESTS)
  if(NOT EXISTS "${ZV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "${ZV_GOOGLETEST_SOURCE_DIR} is missing (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory("${ZV_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(t IN ITEMS gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
endif()
