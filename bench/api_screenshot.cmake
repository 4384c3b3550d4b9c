# A 1280 x 720 screenshot, with and without its PNG file.
if(TARGET kova_api)
  kova_bench(api_screenshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_screenshot.cpp LIBS kova_api)
endif()
