kova_bench(media_scheduler SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_scheduler.cpp LIBS kova_engine)
