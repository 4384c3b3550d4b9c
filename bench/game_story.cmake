kova_bench(game_story SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_story.cpp LIBS kova_vm)
target_compile_definitions(bench_game_story PRIVATE KOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
