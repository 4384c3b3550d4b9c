kova_fuzz(module SOURCES ${CMAKE_CURRENT_LIST_DIR}/module_fuzz.cpp LIBS kova_vm)
