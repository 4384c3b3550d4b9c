# Scene graph: nodes, sprites, colour layers, nine-slice sprites, clipping, render textures, controls,
# actions and easing.
foreach(f Node Action Easing ActionManager Sprite ColorLayer NineSliceSprite ClippingNode RenderTexture
          Button Slider)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
