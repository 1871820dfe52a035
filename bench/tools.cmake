# The authoring tools' benchmarks. Not in a sanitizer build: their heap
# counter replaces malloc.
if(NOT ZAMO_SANITIZE)
  # subcheck_bench: subcheck's time per cue on a short and a long file, its
  # peak heap on a 100 MB file, and the report of a feature-length file.
  add_executable(subcheck_bench ${CMAKE_CURRENT_LIST_DIR}/subcheck_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp)
  target_link_libraries(subcheck_bench PRIVATE zamo_subcheck zamo_bench_support benchmark::benchmark
    benchmark::benchmark_main)

  # subconv_bench: subconv's time per tag and per cue at two sizes, and its
  # peak heap on a 100 MB file.
  add_executable(subconv_bench ${CMAKE_CURRENT_LIST_DIR}/subconv_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp)
  target_link_libraries(subconv_bench PRIVATE zamo_subconv zamo_core zamo_bench_support benchmark::benchmark
    benchmark::benchmark_main)

  # zamocheck_bench: zamocheck's time per unit (an import, an empty section
  # and four matches) at four sizes and their ratio, and its time and peak
  # heap on an 8 MB program of a million matches.
  # Its programs are made by the tests' PE writer (zamo_pe_writer), the one
  # benchmark that uses a test helper: one writer of PE images, not a copy here.
  add_executable(zamocheck_bench ${CMAKE_CURRENT_LIST_DIR}/zamocheck_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp)
  target_link_libraries(zamocheck_bench PRIVATE zamo_zamocheck zamo_pe_writer benchmark::benchmark
    benchmark::benchmark_main)
endif()

# text_codec_bench: detection, decoding and encoding of 8-bit text, per byte
# at two sizes.
add_executable(text_codec_bench ${CMAKE_CURRENT_LIST_DIR}/text_codec_bench.cpp)
target_link_libraries(text_codec_bench PRIVATE zamo_text benchmark::benchmark benchmark::benchmark_main)

# zamopreview_bench: the preview's time per frame of a 640x480 movie, and of
# a seek near its end; the tool's peak heap with an hour of trailing sound
# and with a sheet of 20,000 cues (its heap counter replaces malloc: not in
# a sanitizer build).
if(TARGET zamo_preview_pipeline AND NOT ZAMO_SANITIZE)
  add_executable(zamopreview_bench ${CMAKE_CURRENT_LIST_DIR}/zamopreview_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp)
  target_link_libraries(zamopreview_bench PRIVATE zamo_zamopreview zamo_bench_support benchmark::benchmark
    benchmark::benchmark_main)
  zamo_use_full_ffmpeg(zamopreview_bench)
endif()
