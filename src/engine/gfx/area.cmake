# Graphics core: window, renderer, scene graph, sprites, textures, render targets, shaders, actions.
pkg_check_modules(KOVA_GFX REQUIRED IMPORTED_TARGET SDL2_image epoxy zlib libdeflate)
foreach(f Mat4 Node Action Easing ActionManager Image Texture DecodePool TextureCache ImageLoader Program Renderer
          Window Director Sprite ColorLayer NineSliceSprite ClippingNode RenderTarget RenderTexture PngWriter
          Button Slider)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_GFX)
