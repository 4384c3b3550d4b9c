kova_bench(vm_machine SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_machine.cpp LIBS kova_vm)
