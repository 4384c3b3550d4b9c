# Touch dispatch, touch registration and mouse moves over many registered nodes.
if(TARGET kova_api)
  kova_bench(api_touch SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_touch.cpp LIBS kova_api)
endif()
