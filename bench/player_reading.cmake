# Lines of "대화" skipped with the held Ctrl by the player itself, headless on fixed steps: a scene
# packed at run time, a fresh process of `kova`.
if(TARGET kova AND TARGET kova-pack)
  add_executable(bench_player_reading ${CMAKE_CURRENT_LIST_DIR}/player_reading.cpp)
  target_link_libraries(bench_player_reading PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(bench_player_reading PRIVATE KOVA_PLAYER="$<TARGET_FILE:kova>"
                             KOVA_PACK="$<TARGET_FILE:kova-pack>" KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}")
  add_dependencies(bench_player_reading kova kova-pack)
endif()
