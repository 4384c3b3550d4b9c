file(GLOB media_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media/*.cpp)
kova_tests_from(engine_media SOURCES ${media_test_sources} LIBS kova_engine kova_clipwriter)
# Its own program: replacing the global operator new must not reach the GL driver of the other tests.
file(GLOB media_alloc_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media/alloc/*.cpp)
kova_tests_from(engine_media_alloc SOURCES ${media_alloc_test_sources} LIBS kova_engine)
# Music and video with the libav decoder module loaded on demand, in a program that links no libav.
if(TARGET kova-placeholders)
  set(nolibav_media ${CMAKE_CURRENT_BINARY_DIR}/media_nolibav)
  kova_placeholder_media(${CMAKE_CURRENT_LIST_DIR}/media_nolibav/media.list ${nolibav_media}
                         "Media for the program without libav")
  add_custom_target(tests_engine_media_nolibav_files DEPENDS ${nolibav_media}.stamp)
  file(GLOB media_nolibav_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media_nolibav/*.cpp)
  kova_tests_from(engine_media_nolibav SOURCES ${media_nolibav_test_sources} ${CMAKE_CURRENT_LIST_DIR}/media/test_media.cpp
                  LIBS kova_engine)
  add_dependencies(tests_engine_media_nolibav tests_engine_media_nolibav_files)
  target_compile_definitions(tests_engine_media_nolibav PRIVATE KOVA_NOLIBAV_MEDIA="${nolibav_media}")
endif()
