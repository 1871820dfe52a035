# The patcher against `cat` on a large cached file, and its scan alone.
add_executable(patcher_bench ${CMAKE_CURRENT_LIST_DIR}/patcher_bench.cpp)
target_link_libraries(patcher_bench PRIVATE zamo_patcher zamo_test_support benchmark::benchmark)
target_compile_definitions(patcher_bench PRIVATE PATCHER_BINARY="$<TARGET_FILE:patcher>")
add_dependencies(patcher_bench patcher)
