# Platform area: files, input events and key codes, message box, browser.
foreach(f FileUtils Browser MessageBox SdlKeyCodes InputDispatcher InputTranslator)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
