kova_bench(vm_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_state.cpp LIBS kova_vm)
