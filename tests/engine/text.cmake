file(GLOB text_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/*.cpp)
kova_tests_from(engine_text SOURCES ${text_tests} LIBS kova_engine)
