# The load screen's page change and a save into a slot, on the real command library with the
# game's own load screen module.
if(TARGET kova_commands)
  kova_bench(game_slots SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_slots.cpp LIBS kova_commands)
  target_compile_definitions(bench_game_slots PRIVATE KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}"
                             KOVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
