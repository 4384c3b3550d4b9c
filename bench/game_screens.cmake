# The game played by the player on the headless plays' package (tests/game/play/): the CPU of a talk
# line through the talk macro, and the title screen at rest. Fresh processes of `kova`.
if(TARGET kova AND TARGET tests_game_play_package)
  add_executable(bench_game_screens ${CMAKE_CURRENT_LIST_DIR}/game_screens.cpp)
  target_link_libraries(bench_game_screens PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_game_screens PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_PLAY_PACKAGE="${CMAKE_BINARY_DIR}/test-play/package")
  add_dependencies(bench_game_screens kova tests_game_play_package)
endif()
