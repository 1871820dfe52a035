# The --play window's test needs a display: a virtual one from xvfb-run,
# with SDL's software renderer (so the readback is exact) and its dummy
# audio driver. On the host SDL_VIDEODRIVER names X11 and then SDL's
# offscreen driver, which the window takes only when asked for: a virtual
# display lost to another run on the machine leaves the drawing in memory,
# where the readback reads it as well. One ctest
# test for the program, as each case would otherwise start a display of
# its own. Without xvfb-run it is not run.
add_executable(zamopreview_play_test ${CMAKE_CURRENT_LIST_DIR}/play_test.cpp ${CMAKE_CURRENT_LIST_DIR}/window_properties.cpp)
target_link_libraries(zamopreview_play_test PRIVATE zamo_zamopreview zamo_test_support zamo_test_movies GTest::gtest
                      GTest::gtest_main)
zamo_use_full_ffmpeg(zamopreview_play_test)
find_program(ZAMO_XVFB_RUN xvfb-run)
set(command $<TARGET_FILE:zamopreview_play_test>)
if(WIN32)
  # Under Wine on the virtual display, in a prefix of its own, beside the
  # DLLs the test programs load.
  set_target_properties(zamopreview_play_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZAMO_TEST_BIN_DIR})
  # Left out there, as their subjects are not Windows': the sound heard
  # through SDL's disk audio driver, which the Windows build's SDL leaves out,
  # and the title in the X11 desktop's properties.
  set(command sh ${CMAKE_CURRENT_LIST_DIR}/wine-on-display.sh ${ZAMO_WINE_TEST}
              ${CMAKE_CURRENT_BINARY_DIR}/play-wine-prefix $<TARGET_FILE:zamopreview_play_test>
              --gtest_filter=-PlayWindow.WithSoundThePicturesFollowTheSoundPlayed:PlayWindow.TheTitleReadsRightInBothOfTheDesktopsProperties)
endif()
add_test(NAME zamopreview_play_test COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/under-xvfb.sh ${ZAMO_XVFB_RUN} ${command})
set(environment "SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy")
set(timeout 120)
if(WIN32)
  set(timeout 300)  # and the prefix's making
  # The movies made beforehand on the host (test_movies_setup in tests/e2e).
  list(APPEND environment "ZAMO_TEST_MOVIES=${ZAMO_TEST_MOVIES_DIR}")
  set_tests_properties(zamopreview_play_test PROPERTIES FIXTURES_REQUIRED test_movies)
else()
  list(APPEND environment "SDL_VIDEODRIVER=x11,offscreen")
endif()
if(ZAMO_SANITIZE)
  # The display's libraries (X11, D-Bus, and Mesa's LLVM, which SDL's X11
  # driver loads) keep memory past the program's end, some of it from
  # modules already unloaded, which no suppression can name. Leaks are
  # looked for here everywhere else; the pipeline the window plays is
  # zamopreview_test's, which runs with them.
  list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1")
endif()
set_tests_properties(zamopreview_play_test PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
if(NOT ZAMO_XVFB_RUN)
  set_tests_properties(zamopreview_play_test PROPERTIES DISABLED TRUE)
endif()
