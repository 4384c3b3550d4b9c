# The drawer menu of the packed game in the real player: a frame's CPU with the drawer open, the
# slider poll's writes and the opening's longest frame (fresh processes of `kova`).
if(TARGET kova AND TARGET kova-pack AND TARGET kova-placeholders)
  add_executable(bench_game_drawer ${CMAKE_CURRENT_LIST_DIR}/game_drawer.cpp)
  target_link_libraries(bench_game_drawer PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_game_drawer PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_PACK="$<TARGET_FILE:kova-pack>" KOVA_PLACEHOLDERS="$<TARGET_FILE:kova-placeholders>"
                             KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}" KOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(bench_game_drawer kova kova-pack kova-placeholders)
endif()
