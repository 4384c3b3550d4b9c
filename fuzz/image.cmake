# PNG and JPEG bytes from outside through the picture decoder.
kova_fuzz(image SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzz.cpp LIBS kova_engine)
