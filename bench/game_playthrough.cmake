# The whole game played through by the player program (fresh processes of `kova`).
if(TARGET kova AND TARGET tests_e2e_package)
  add_executable(bench_game_playthrough ${CMAKE_CURRENT_LIST_DIR}/game_playthrough.cpp)
  target_link_libraries(bench_game_playthrough PRIVATE nlohmann_json::nlohmann_json)
  target_include_directories(bench_game_playthrough PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
  target_compile_definitions(bench_game_playthrough PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_BUILD_PACKAGE="${PROJECT_BINARY_DIR}/test-e2e/package")
  add_dependencies(bench_game_playthrough kova tests_e2e_package)
endif()
