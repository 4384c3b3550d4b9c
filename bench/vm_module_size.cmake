kova_bench(vm_module_size SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_module_size.cpp LIBS kova_vm)
