kova_bench(api SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_timers.cpp ${CMAKE_CURRENT_LIST_DIR}/api_ids.cpp LIBS kova_api)
