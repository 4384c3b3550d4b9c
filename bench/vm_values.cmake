kova_bench(vm_values SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_values.cpp LIBS kova_vm)
