# The --play window's test needs a display: a virtual one from xvfb-run,
# with SDL's software renderer (so the readback is exact) and its dummy
# audio driver. One ctest test for the program, as each case would
# otherwise start a display of its own. Without xvfb-run it is not run.
add_executable(zamopreview_play_test ${CMAKE_CURRENT_LIST_DIR}/play_test.cpp)
target_link_libraries(zamopreview_play_test PRIVATE zamo_zamopreview zamo_test_support zamo_test_movies GTest::gtest
                      GTest::gtest_main)
find_program(ZAMO_XVFB_RUN xvfb-run)
if(ZAMO_XVFB_RUN)
  add_test(NAME zamopreview_play_test COMMAND ${ZAMO_XVFB_RUN} -a $<TARGET_FILE:zamopreview_play_test>)
else()
  add_test(NAME zamopreview_play_test COMMAND zamopreview_play_test)
  set_tests_properties(zamopreview_play_test PROPERTIES DISABLED TRUE)
endif()
set_tests_properties(zamopreview_play_test PROPERTIES
  ENVIRONMENT "SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy" TIMEOUT 120)
