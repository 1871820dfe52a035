# zamo_add_gtest(name SOURCES ... LIBS ...): a GoogleTest program run by ctest.
#
# On the host each test case is its own ctest test. The Windows build makes
# GoogleTest from the source that Debian's googletest package installs, puts
# every test program into one folder (ZAMO_TEST_BIN_DIR) beside the DLLs they
# load, and registers each program as one ctest test run under Wine: a
# Windows process takes up to a second to start, a test case milliseconds.
# All of them share one Wine prefix per ctest run, made in a temporary
# directory by the fixture test wine_prefix_setup and removed by
# wine_prefix_cleanup (see cmake/wine-test.sh).
if(NOT WIN32)
  find_package(GTest REQUIRED)
  include(GoogleTest)
else()
  set(ZAMO_GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH
      "GoogleTest's source (Debian package googletest)")
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZAMO_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  set(ZAMO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests/bin)
  file(MAKE_DIRECTORY ${ZAMO_TEST_BIN_DIR})
  zamo_freetype_dll_beside(freetype_beside_tests ${ZAMO_TEST_BIN_DIR})

  find_program(ZAMO_WINE wine REQUIRED)
  set(ZAMO_WINE_TEST ${CMAKE_CURRENT_LIST_DIR}/wine-test.sh)
  set(ZAMO_WINE_STATE ${CMAKE_BINARY_DIR}/Testing/wine-prefix)
  # Runs a Windows program under the run's Wine prefix, with "\r\n" of its
  # output folded to "\n": zamo_wine_command(<var> <program> <args>...).
  function(zamo_wine_command out_var)
    set(${out_var} sh ${ZAMO_WINE_TEST} run ${ZAMO_WINE_STATE} ${ARGN} PARENT_SCOPE)
  endfunction()

  # The folder of the test movies, which the host makes for the unit tests
  # that link zamo_test_movies (test_movies_setup in tests/e2e): under Wine
  # the ffmpeg command can't run.
  set(ZAMO_TEST_MOVIES_DIR ${CMAKE_BINARY_DIR}/Testing/test-movies)

  add_test(NAME wine_prefix_setup COMMAND sh ${ZAMO_WINE_TEST} setup ${ZAMO_WINE_STATE})
  add_test(NAME wine_prefix_cleanup COMMAND sh ${ZAMO_WINE_TEST} cleanup ${ZAMO_WINE_STATE})
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 600)
  set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix)
endif()

# Copies what <target> builds, <file> (its file name), into the folder of
# the test programs, beside the DLLs they load, as the target
# <target>_beside_tests; <var> gets the copy's path.
function(zamo_beside_tests var target file)
  set(copy ${ZAMO_TEST_BIN_DIR}/${file})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${copy}
    DEPENDS ${target}
    COMMENT "${file} beside the test programs")
  add_custom_target(${target}_beside_tests ALL DEPENDS ${copy})
  set(${var} ${copy} PARENT_SCOPE)
endfunction()

# zamo_add_gtest(<name> SOURCES <files> LIBS <libraries> [NOT_ON_WINDOWS <Suite.Test>...]):
# NOT_ON_WINDOWS names the tests the Windows build leaves out of its run
# rather than have them skip there (the caller says why).
function(zamo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;NOT_ON_WINDOWS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zamo_test_support GTest::gtest GTest::gtest_main)
  if(NOT WIN32)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZAMO_TEST_BIN_DIR})
    set(left_out)
    if(ARG_NOT_ON_WINDOWS)
      list(JOIN ARG_NOT_ON_WINDOWS ":" left_out)
      set(left_out "--gtest_filter=-${left_out}")
    endif()
    zamo_wine_command(command $<TARGET_FILE:${name}> ${left_out})
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    if("zamo_test_movies" IN_LIST ARG_LIBS)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine_prefix;test_movies"
        ENVIRONMENT "ZAMO_TEST_MOVIES=${ZAMO_TEST_MOVIES_DIR}")
    endif()
  endif()
endfunction()
