# PNG and JPEG bytes from outside through the picture decoder.
if(TARGET kova_engine)
  kova_fuzz(image SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzz.cpp LIBS kova_engine)
endif()
