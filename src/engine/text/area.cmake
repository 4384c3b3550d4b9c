# Text area: fonts, glyph atlas, text layout, labels and text input.
pkg_check_modules(KOVA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(KOVA_FONTCONFIG IMPORTED_TARGET fontconfig)

list(APPEND KOVA_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontResolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlyphAtlas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEditBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextInput.cpp
)
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_FREETYPE)
if(KOVA_FONTCONFIG_FOUND)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FontResolver.cpp PROPERTIES COMPILE_DEFINITIONS KOVA_HAVE_FONTCONFIG)
  list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_FONTCONFIG)
endif()
