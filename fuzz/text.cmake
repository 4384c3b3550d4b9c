# Font loading from untrusted bytes, then layout and rasterising with every glyph effect.
# The engine library is not part of fuzz builds, so the text sources are compiled in directly.
pkg_check_modules(KOVA_FUZZ_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
set(kova_text_dir ${PROJECT_SOURCE_DIR}/src/engine/text)
kova_fuzz(font
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_fuzz.cpp ${kova_text_dir}/Font.cpp ${kova_text_dir}/GlyphAtlas.cpp
          ${kova_text_dir}/FontResolver.cpp ${kova_text_dir}/TextLayout.cpp
  LIBS kova_base PkgConfig::KOVA_FUZZ_FREETYPE)
target_include_directories(fuzz_font PRIVATE ${PROJECT_SOURCE_DIR}/src)
