kova_fuzz(slot SOURCES ${CMAKE_CURRENT_LIST_DIR}/slot_fuzz.cpp LIBS kova_commands)
