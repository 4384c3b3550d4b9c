file(GLOB platform_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/platform/*.cpp)
kova_tests_from(engine_platform SOURCES ${platform_test_sources} LIBS kova_engine)
