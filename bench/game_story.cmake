kova_bench(game_story SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_story.cpp LIBS kova_vm)
target_compile_definitions(bench_game_story PRIVATE KOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The story played by the player on the packed game (fresh processes of `kova`).
if(TARGET kova AND TARGET kova-pack)
  add_executable(bench_game_story_play ${CMAKE_CURRENT_LIST_DIR}/game_story_play.cpp)
  target_link_libraries(bench_game_story_play PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_game_story_play PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
    KOVA_PACK="$<TARGET_FILE:kova-pack>" KOVA_PLACEHOLDERS="$<TARGET_FILE:kova-placeholders>"
    KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}" KOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(bench_game_story_play kova kova-pack kova-placeholders)
endif()
