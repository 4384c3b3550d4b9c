# Commands through their libdef macros, script timers and frames under a screen filter on the real
# library, with heap allocations counted (the counter is the keyframe benchmark's).
if(TARGET kova_commands)
  kova_bench(commands
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_calls.cpp ${CMAKE_CURRENT_LIST_DIR}/commands_timers.cpp
            ${CMAKE_CURRENT_LIST_DIR}/commands_images.cpp
            ${CMAKE_CURRENT_LIST_DIR}/commands_filters.cpp
            ${CMAKE_CURRENT_LIST_DIR}/commands_web.cpp
            ${CMAKE_CURRENT_LIST_DIR}/api_keyframes_allocations.cpp
    LIBS kova_commands)
  target_include_directories(bench_commands PRIVATE ${PROJECT_SOURCE_DIR}/tests/commands)
  target_compile_definitions(bench_commands PRIVATE KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}"
                             KOVA_SHADER_DIR="${PROJECT_SOURCE_DIR}/game/shaders")
endif()
