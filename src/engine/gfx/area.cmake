# Graphics core: window, renderer, programs, textures and their cache, background loading, render
# targets, matrices.
pkg_check_modules(KOVA_GFX REQUIRED IMPORTED_TARGET SDL2_image epoxy)
foreach(f Mat4 Texture TextureCache ImageLoader Program Renderer Window RenderTarget)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_GFX)
