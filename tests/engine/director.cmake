# The frame loop, at the engine's top.
file(GLOB director_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
kova_tests_from(engine_director SOURCES ${director_test_sources} LIBS kova_engine)
