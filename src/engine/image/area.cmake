# Pictures in memory: PNG and JPEG decoding and encoding, the decode workers, the PNG writer.
pkg_check_modules(KOVA_IMAGE REQUIRED IMPORTED_TARGET SDL2_image zlib libdeflate)
foreach(f Image DecodePool PngWriter)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_IMAGE)
