file(GLOB scene_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scene/*.cpp)
kova_tests_from(engine_scene SOURCES ${scene_test_sources} LIBS kova_engine)
