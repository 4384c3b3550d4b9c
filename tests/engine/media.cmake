file(GLOB media_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media/*.cpp)
kova_tests_from(engine_media SOURCES ${media_test_sources} LIBS kova_engine)
