# One scene with every kind of drawing at once, a video and a sound, checked by its pixels.
file(GLOB integration_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/integration/*.cpp)
kova_tests_from(engine_integration
  SOURCES ${integration_test_sources} ${CMAKE_CURRENT_LIST_DIR}/media/test_clip.cpp
          ${CMAKE_CURRENT_LIST_DIR}/media/test_media.cpp
  LIBS kova_engine kova_clipwriter)
