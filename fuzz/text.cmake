# Font loading from untrusted bytes, then layout and rasterising with every glyph effect.
if(TARGET kova_engine)
  kova_fuzz(font SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_fuzz.cpp LIBS kova_engine)
endif()
