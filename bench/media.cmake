kova_bench(media_scheduler SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_scheduler.cpp LIBS kova_engine)
kova_bench(media_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_effects.cpp LIBS kova_engine kova_clipwriter)
