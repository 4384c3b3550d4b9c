# Keyframe animations stepped by the global timer, with heap allocations counted per frame.
if(TARGET kova_api)
  kova_bench(api_keyframes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/api_keyframes.cpp ${CMAKE_CURRENT_LIST_DIR}/api_keyframes_allocations.cpp
    LIBS kova_api)
endif()
