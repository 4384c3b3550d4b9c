# Start-up time, resident size and idle CPU of a window showing a picture and a line of Korean text.
# A program of its own: it times fresh processes of itself, which Google Benchmark's loop cannot.
add_executable(bench_gfx_startup ${CMAKE_CURRENT_LIST_DIR}/gfx_startup.cpp)
target_link_libraries(bench_gfx_startup PRIVATE kova_engine)
