kova_bench(gfx_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_frames.cpp LIBS kova_engine)
