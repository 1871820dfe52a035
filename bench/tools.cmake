# subcheck_bench: the report of a long subtitle file, without PNGs.
add_executable(subcheck_bench ${CMAKE_CURRENT_LIST_DIR}/subcheck_bench.cpp)
target_link_libraries(subcheck_bench PRIVATE zamo_subcheck zamo_test_support benchmark::benchmark
  benchmark::benchmark_main)

# text_codec_bench: detection, decoding and encoding of 8-bit text, per byte
# at two sizes.
add_executable(text_codec_bench ${CMAKE_CURRENT_LIST_DIR}/text_codec_bench.cpp)
target_link_libraries(text_codec_bench PRIVATE zamo_tools_common benchmark::benchmark benchmark::benchmark_main)
