file(GLOB image_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/image/*.cpp)
kova_tests_from(engine_image SOURCES ${image_test_sources} LIBS kova_engine)
