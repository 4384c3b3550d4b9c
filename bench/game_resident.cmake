# Where the player's resident memory goes at the title and a story line (fresh processes of `kova`).
if(TARGET kova AND TARGET tests_e2e_package)
  add_executable(bench_game_resident ${CMAKE_CURRENT_LIST_DIR}/game_resident.cpp)
  target_link_libraries(bench_game_resident PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_game_resident PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_BUILD_PACKAGE="${PROJECT_BINARY_DIR}/test-e2e/package")
  add_dependencies(bench_game_resident kova tests_e2e_package)
endif()
