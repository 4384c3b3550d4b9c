# The whole game played through by the player program (fresh processes of `kova`).
if(TARGET kova)
  add_executable(bench_game_playthrough ${CMAKE_CURRENT_LIST_DIR}/game_playthrough.cpp)
  target_link_libraries(bench_game_playthrough PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_game_playthrough PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_BUILD_PACKAGE="${PROJECT_BINARY_DIR}/package")
  add_dependencies(bench_game_playthrough kova)
endif()
