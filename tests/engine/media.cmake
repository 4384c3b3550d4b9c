file(GLOB media_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media/*.cpp)
kova_tests_from(engine_media SOURCES ${media_test_sources} LIBS kova_engine kova_clipwriter)
# Its own program: replacing the global operator new must not reach the GL driver of the other tests.
file(GLOB media_alloc_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media/alloc/*.cpp)
kova_tests_from(engine_media_alloc SOURCES ${media_alloc_test_sources} LIBS kova_engine)
