# A whole save slot from arbitrary bytes through the real slot reader (it needs the display API).
if(TARGET kova_commands)
  kova_fuzz(slot SOURCES ${CMAKE_CURRENT_LIST_DIR}/slot_fuzz.cpp LIBS kova_commands)
  target_compile_definitions(fuzz_slot PRIVATE KOVA_LIBDEF_MODULE="${KOVA_LIBDEF_MODULE}")
endif()
