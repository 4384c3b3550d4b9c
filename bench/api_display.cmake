# The display registry, node records and tweened frames at the sizes of a screen of the game.
if(TARGET kova_api)
  kova_bench(api_display SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_display.cpp LIBS kova_api)
endif()
