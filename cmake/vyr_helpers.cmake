# vyr_platform_library(NAME [SOURCES ...] [DEPS ...] [SYSLIBS ...])
# A platform layer: a shared library of every .cpp in its folder (plus SOURCES); the folder
# is its public include directory, and platform/ lets "layer/header.h" includes resolve.
set(VYR_PLATFORM_LIBS "" CACHE INTERNAL "")
function(vyr_platform_library name)
  cmake_parse_arguments(P "" "" "SOURCES;DEPS;SYSLIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${srcs} ${P_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${P_DEPS} ${P_SYSLIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
  set(VYR_PLATFORM_LIBS ${VYR_PLATFORM_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# vyr_test_suite(NAME SOURCES... [LIBS ...])
# One GoogleTest executable per group of related suites, linked with the library's objects.
function(vyr_test_suite name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vyrcore_obj vyr_test_support GTest::gtest GTest::gmock GTest::gtest_main ${T_LIBS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VYR_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
