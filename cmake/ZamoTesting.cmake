# zamo_add_gtest(name SOURCES ... LIBS ...): a GoogleTest program run by ctest.
if(NOT WIN32)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(zamo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zamo_test_support GTest::gtest GTest::gtest_main)
  if(NOT WIN32)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
