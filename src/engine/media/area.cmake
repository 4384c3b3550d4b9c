# Media area: scheduler, audio, music, video. MP3 and Ogg Vorbis music is decoded with libmpg123
# and libvorbisfile; video and other sound formats by libav in the module libkova_libav.so, which
# the engine loads at its first use, so that libav and its many libraries are not loaded at start.
pkg_check_modules(KOVA_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(KOVA_MUSIC REQUIRED IMPORTED_TARGET libmpg123 vorbisfile)
pkg_check_modules(KOVA_LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

foreach(f Scheduler AudioEngine EffectFile MediaDecoder DecoderModule SoundConverter SoundFileDecoder Mp3Decoder
          VorbisDecoder SoundQueue MusicStream VideoPlayback VideoPlayer)
  list(APPEND KOVA_ENGINE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${f}.cpp)
endforeach()
list(APPEND KOVA_ENGINE_LIBS PkgConfig::KOVA_SDL2_MIXER PkgConfig::KOVA_MUSIC ${CMAKE_DL_LIBS})

# Beside the player program, where the engine looks first; programs elsewhere in the build tree
# find it by its build path.
add_library(kova_libav MODULE ${CMAKE_CURRENT_LIST_DIR}/libav/LibavDecoder.cpp)
target_include_directories(kova_libav PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kova_libav PRIVATE PkgConfig::KOVA_LIBAV)
set_target_properties(kova_libav PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/boot)
if(NOT KOVA_FUZZ)
  target_link_options(kova_libav PRIVATE -Wl,-z,defs)
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DecoderModule.cpp PROPERTIES
                            COMPILE_DEFINITIONS KOVA_LIBAV_MODULE_BUILD_PATH="$<TARGET_FILE:kova_libav>")
list(APPEND KOVA_ENGINE_MODULES kova_libav)
