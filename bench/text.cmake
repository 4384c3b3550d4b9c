kova_bench(text_labels SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_labels.cpp LIBS kova_engine)
