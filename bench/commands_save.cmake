# "저장" of a story-sized game and its parts (records, screenshot, folder write with and without
# fsyncs), and the check and restore of that slot.
if(TARGET kova_commands)
  kova_bench(commands_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_save.cpp LIBS kova_commands)
  target_compile_definitions(bench_commands_save PRIVATE KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}")
endif()
