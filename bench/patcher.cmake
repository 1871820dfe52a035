# The patcher against reading the same cached file in the patcher's pieces,
# and its scan alone. read_in_pieces is built for Windows too (bench/CMakeLists.txt).
add_executable(patcher_bench ${CMAKE_CURRENT_LIST_DIR}/patcher_bench.cpp)
target_link_libraries(patcher_bench PRIVATE zamo_patcher zamo_bench_support benchmark::benchmark)
target_compile_definitions(patcher_bench PRIVATE
  PATCHER_BINARY="$<TARGET_FILE:patcher>" READ_IN_PIECES_BINARY="$<TARGET_FILE:read_in_pieces>")
add_dependencies(patcher_bench patcher read_in_pieces)
