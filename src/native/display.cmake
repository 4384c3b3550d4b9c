# Native operations on sprites, drawing and message boxes; pictures in archives are read with libzip.
pkg_check_modules(KOVA_LIBZIP REQUIRED IMPORTED_TARGET libzip)
kova_library(kova_native_display
  ${CMAKE_CURRENT_LIST_DIR}/NativeSprites.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeMessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZipArchives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrivateFolder.cpp)
target_link_libraries(kova_native_display PUBLIC kova_native kova_engine)
target_link_libraries(kova_native_display PUBLIC PkgConfig::KOVA_LIBZIP)
