# subcheck_bench: the report of a long subtitle file, without PNGs.
add_executable(subcheck_bench ${CMAKE_CURRENT_LIST_DIR}/subcheck_bench.cpp)
target_link_libraries(subcheck_bench PRIVATE zamo_subcheck zamo_test_support benchmark::benchmark
  benchmark::benchmark_main)
