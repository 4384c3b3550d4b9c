# "UserDefault.data" and "UserSettings.data" holding arbitrary bytes: loading, saving and reloading.
kova_fuzz(json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_fuzz.cpp LIBS kova_vm)
