kova_bench(api_sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_sound.cpp LIBS kova_api)
