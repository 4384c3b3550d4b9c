file(GLOB gfx_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gfx/*.cpp)
kova_tests_from(engine_gfx SOURCES ${gfx_test_sources} LIBS kova_engine)
