# overlay_bench: what the overlay adds to a copy call, the layout, the cue
# table, each against a reference measured in the same run (scripts/bench).
# Not in a sanitizer build: its heap counter replaces malloc, which the
# sanitizers' runtime must own, and timings there would mean nothing.
if(NOT ZAMO_SANITIZE)
  add_executable(overlay_bench
    ${CMAKE_CURRENT_LIST_DIR}/overlay_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/overlay_copy_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/overlay_layout_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/overlay_cues_bench.cpp)
  target_link_libraries(overlay_bench PRIVATE
    zamo_core standin_video_library zamo_bench_support benchmark::benchmark)
endif()
