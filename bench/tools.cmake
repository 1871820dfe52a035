# subcheck_bench: subcheck's time per cue on a short and a long file, its
# peak heap on a 100 MB file, and the report of a feature-length file. Not
# in a sanitizer build: its heap counter replaces malloc.
if(NOT ZAMO_SANITIZE)
  add_executable(subcheck_bench ${CMAKE_CURRENT_LIST_DIR}/subcheck_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heap_counter.cpp)
  target_include_directories(subcheck_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(subcheck_bench PRIVATE zamo_subcheck zamo_test_support benchmark::benchmark
    benchmark::benchmark_main)
endif()
