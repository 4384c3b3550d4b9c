kova_fuzz(state SOURCES ${CMAKE_CURRENT_LIST_DIR}/state_fuzz.cpp LIBS kova_vm)
