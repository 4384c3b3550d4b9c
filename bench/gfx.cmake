kova_bench(gfx_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_frames.cpp LIBS kova_engine)
# Resident memory of the project above a bare window and context, step by step; a program of its own
# so that each measurement is a fresh process.
add_executable(bench_gfx_resident ${CMAKE_CURRENT_LIST_DIR}/gfx_resident.cpp)
target_link_libraries(bench_gfx_resident PRIVATE kova_engine)
