# The text window: a 160-letter line shown at once, drawn from the atlas, letter animations, a shown frame.
if(TARGET kova_api)
  kova_bench(api_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_dialog.cpp LIBS kova_api)
endif()
