# The text splitter on a long line, and lines of "대화" skipped with the held Ctrl on fixed steps.
if(TARGET kova_commands)
  kova_bench(commands_reading SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_reading.cpp LIBS kova_commands)
  target_compile_definitions(bench_commands_reading PRIVATE KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}")
endif()
