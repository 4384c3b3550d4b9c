# The player program: start-up to the first frame and CPU at rest (fresh processes of `kova`, which
# Google Benchmark's loop cannot time), and the source-line mapping of the run-scene sequence.
if(TARGET kova)
  add_executable(bench_boot_startup ${CMAKE_CURRENT_LIST_DIR}/boot_startup.cpp)
  target_link_libraries(bench_boot_startup PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_boot_startup PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>")
  add_dependencies(bench_boot_startup kova)
endif()
kova_bench(boot_lines SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_lines.cpp LIBS kova_vm)
