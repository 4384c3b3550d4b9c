# PNG and JPEG bytes from outside through the picture decoder. The engine library is not part of fuzz
# builds, so the decoder's source is compiled in directly.
pkg_check_modules(KOVA_FUZZ_SDL_IMAGE REQUIRED IMPORTED_TARGET sdl2 SDL2_image zlib)
kova_fuzz(image
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/engine/gfx/Image.cpp
  LIBS PkgConfig::KOVA_FUZZ_SDL_IMAGE)
target_include_directories(fuzz_image PRIVATE ${PROJECT_SOURCE_DIR}/src)
