# Media area: scheduler, audio, video, input events, files, message box, browser.
pkg_check_modules(KOVA_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(KOVA_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

list(APPEND KOVA_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Browser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MusicStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoPlayback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoPlayer.cpp
)
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_SDL2_MIXER PkgConfig::KOVA_LIBAV)
