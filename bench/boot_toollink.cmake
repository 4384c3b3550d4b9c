if(TARGET kova_boot)
  kova_bench(boot_toollink SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_toollink.cpp LIBS kova_boot)
endif()
