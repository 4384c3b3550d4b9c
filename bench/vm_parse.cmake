kova_bench(vm_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm_parse.cpp LIBS kova_vm)
