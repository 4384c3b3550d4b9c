# Media area: scheduler, audio, music, video.
pkg_check_modules(KOVA_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(KOVA_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

foreach(f Scheduler AudioEngine EffectFile MediaDecoder SoundQueue MusicStream VideoPlayback VideoPlayer)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_SDL2_MIXER PkgConfig::KOVA_LIBAV)
