// Music in MP3 and Ogg Vorbis plays without the libav decoder module, which is loaded only for the
// first video. This program links no libav itself; its files are made at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/media/TestMedia.h"
#include "engine/media/DecoderModule.h"
#include "engine/media/MediaDecoder.h"
#include "engine/media/MusicStream.h"
#include "engine/media/VideoPlayback.h"

using engine::AudioTarget;
using engine::MediaDecoder;

namespace {

// The files hold this long a 0.5 sine, mono at 44.1 kHz.
constexpr double kSeconds = 2;

// The folder comes from a macro that the build must define as a string.
std::string media(const std::string& name) { return std::string(KOVA_NOLIBAV_MEDIA) + "/" + name; }

// The maps file lists what is mapped into this process, including libraries loaded at run time.
// Matching a part of the line finds a library whatever its folder or version suffix.
bool mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

struct Decoded {
    // Interleaved: frame f of channel c is at f * channels + c.
    std::vector<std::int16_t> samples;
    int channels = 0;
    // Divides by channels, so that must be set before this is called; decodeAll sets it first,
    // even for a file that fails to open.
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    std::int16_t at(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
    double peak(int channel) const {
        // An int, because the absolute value of -32768 does not fit in 16 bits.
        int most = 0;
        for (std::size_t f = 0; f < frames(); ++f)
            most = std::max(most, std::abs(int(at(f, channel))));
        return most / 32768.0;
    }
    // Upward zero crossings a second of the first channel, at the given rate.
    double hz(int rate) const {
        int crossings = 0;
        // Starts at 1 because each frame is compared with the one before. A wave rises through
        // zero once a period, so 880 crossings in 88200 frames at 44100 Hz give 440. With no
        // frames the result is not a number, which fails the comparisons made with it.
        for (std::size_t f = 1; f < frames(); ++f)
            crossings += at(f - 1, 0) < 0 && at(f, 0) >= 0;
        return crossings / (static_cast<double>(frames()) / rate);
    }
};

// Decodes a whole sound file into samples of the target format. Failures are recorded as test
// failures and what was decoded so far is still returned, so callers can go on with their checks.
Decoded decodeAll(const std::string& path, const AudioTarget& target) {
    Decoded out;
    out.channels = target.channels;
    std::string error;
    auto decoder = MediaDecoder::openSound(path, target, error);
    EXPECT_TRUE(decoder) << error;
    if (!decoder)
        return out;
    EXPECT_EQ(decoder->width(), 0);
    std::vector<std::uint8_t> bytes;
    double seconds = 0;
    // The limit keeps a decoder that never reports its end from hanging the test.
    for (int i = 0; i < 100000; ++i) {
        // The call adds to bytes, which is not cleared between rounds, so it holds the whole sound
        // at the end. No picture buffer is passed, as a sound has none.
        auto item = decoder->next(nullptr, seconds, bytes);
        if (item == MediaDecoder::Item::End)
            break;
        if (item == MediaDecoder::Item::Error) {
            ADD_FAILURE() << decoder->error();
            break;
        }
        EXPECT_EQ(item, MediaDecoder::Item::Audio);
    }
    // Output must hold whole frames: 2 bytes a sample, so 4 bytes a frame in stereo.
    EXPECT_EQ(bytes.size() % (2 * target.channels), 0u);
    out.samples.resize(bytes.size() / 2);
    // Copied rather than cast, so the byte buffer is not read through a pointer of another type.
    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
    return out;
}

class MusicWithoutLibav : public testing::Test {
protected:
    // If libav were mapped from the start, the checks after each test would prove nothing. A fatal
    // failure here also skips the test body.
    void SetUp() override { ASSERT_FALSE(mapped("libavcodec")) << "this program must not link libav"; }
    void TearDown() override {
        // Runs after each test of this fixture, so each one also proves that its work loaded
        // neither libav nor the module.
        EXPECT_FALSE(mapped("libavcodec"));
        EXPECT_FALSE(mapped(engine::kLibavModuleFile));
    }
};

}  // namespace

TEST_F(MusicWithoutLibav, Mp3AndOggAreConvertedToTheTargetRateAndChannels) {
    // The source is mono at 44.1 kHz, so these cover the unchanged format, higher and lower rates,
    // and doubling to stereo.
    const AudioTarget targets[] = {{44100, 1}, {48000, 2}, {22050, 2}, {32000, 1}};
    for (const char* file : {"tone.mp3", "tone.ogg"}) {
        // Decoded at the file's own rate and channel count, this pitch is the reference for the
        // converted results. The bounds are wide because the comparison below is the strict one.
        const double hz = decodeAll(media(file), {44100, 1}).hz(44100);
        EXPECT_GT(hz, 320);
        EXPECT_LT(hz, 680);
        for (const AudioTarget& target : targets) {
            SCOPED_TRACE(std::string(file) + " at " + std::to_string(target.frequency) + " Hz, " +
                         std::to_string(target.channels) + " channels");
            Decoded sound = decodeAll(media(file), target);
            // The codecs may add or drop a little at the ends: an MP3 frame of 1152 samples is
            // 0.026 s at 44.1 kHz, so this allows about two.
            EXPECT_NEAR(static_cast<double>(sound.frames()) / target.frequency, kSeconds, 0.06);
            // Catches samples passed on without resampling: 44.1 kHz data taken as 48 kHz would
            // sound 8.8 % too high.
            EXPECT_NEAR(sound.hz(target.frequency), hz, hz * 0.01);
            for (int c = 0; c < target.channels; ++c)
                EXPECT_NEAR(sound.peak(c), 0.5, 0.06) << "channel " << c;
            if (target.channels == 2) {
                // Keeps the largest gap between left and right, where a difference of 1 is
                // allowed.
                int apart = 0;
                for (std::size_t f = 0; f < sound.frames(); ++f)
                    apart = std::max(apart, std::abs(sound.at(f, 0) - sound.at(f, 1)));
                EXPECT_LE(apart, 1) << "mono plays the same on both sides";
            }
        }
    }
}

// Pulled as the audio thread does: a looping stream goes on past the file's end, a single one ends.
TEST_F(MusicWithoutLibav, MusicStreamsLoopOrEnd) {
    const AudioTarget target{48000, 2};
    // A frame is two 16-bit samples, 4 bytes, so a chunk is 19200 bytes.
    const std::size_t chunkBytes = 4800 * 4;  // 0.1 s
    for (const char* file : {"tone.mp3", "tone.ogg"}) {
        for (bool loop : {true, false}) {
            SCOPED_TRACE(std::string(file) + (loop ? " looping" : " once"));
            std::string error;
            auto stream = engine::MusicStream::open(media(file), loop, target, error);
            ASSERT_TRUE(stream) << error;
            std::vector<std::uint8_t> chunk(chunkBytes);
            // Frames of the left side above a tenth of full scale: 87 % of a 0.5 sine's.
            const auto aPlay = static_cast<std::size_t>(48000 * kSeconds * 0.87);
            std::size_t loud = 0;
            // Counts loud frames instead of bytes pulled, so silence in a chunk adds nothing. It
            // ends after three plays' worth of sound or when the stream reports its end, whichever
            // comes first.
            testing_support::waitFor([&] {
                stream->pull(chunk.data(), static_cast<int>(chunk.size()));
                const auto* s = reinterpret_cast<const std::int16_t*>(chunk.data());
                // Steps by two to look at the left samples alone; 3277 is a tenth of 32767.
                for (std::size_t i = 0; i < chunk.size() / 2; i += 2)
                    loud += std::abs(s[i]) > 3277;
                return loud >= 3 * aPlay || stream->finished();
            });
            if (loop) {
                EXPECT_GE(loud, 3 * aPlay) << "sound past the third end";
                EXPECT_FALSE(stream->finished());
            } else {
                EXPECT_TRUE(stream->finished());
                // One play, give or take 5 %: the stream neither repeats nor loses a noticeable
                // part.
                EXPECT_NEAR(static_cast<double>(loud) / aPlay, 1.0, 0.05);
            }
        }
    }
}

TEST_F(MusicWithoutLibav, DamagedMusicPlaysWhatCanBeDecoded) {
    testing_support::TempFolder tmp;
    for (const char* file : {"tone.mp3", "tone.ogg"}) {
        SCOPED_TRACE(file);
        std::ifstream in(media(file), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A stretch of junk past the headers, and the file cut short.
        for (std::size_t i = bytes.size() * 8 / 10; i < bytes.size() * 88 / 100; ++i)
            bytes[i] = static_cast<char>(i * 7919 % 251);
        // Cut only after the junk is written, as both ranges are shares of the original length. Of
        // 100000 bytes, 80000 to 87999 become junk and the last 5000 go.
        bytes.resize(bytes.size() * 95 / 100);
        const std::string damaged = tmp.path(std::string("damaged-") + file);
        std::ofstream(damaged, std::ios::binary) << bytes;
        // decodeAll fails the test on a decoder error, so damage must be skipped or end the sound,
        // not be reported as an error.
        Decoded sound = decodeAll(damaged, {44100, 1});
        // At least 40 % of the two seconds, 35280 frames, must come out, and at most 5 % more than
        // the whole.
        EXPECT_GT(sound.frames(), 44100 * kSeconds * 0.4) << "the start plays";
        EXPECT_LT(sound.frames(), 44100 * kSeconds * 1.05);
    }
}

// A missing file says so without the module; a garbage or unknown file goes to it.
TEST_F(MusicWithoutLibav, AMissingFileNeedsNoModule) {
    std::string error;
    const std::string missing = media("missing.mp3");
    EXPECT_FALSE(MediaDecoder::openSound(missing, {44100, 2}, error));
    // The system's own reason is part of the message, so the file has to be found missing before a
    // decoder is tried.
    EXPECT_EQ(error, "cannot open sound " + missing + ": No such file or directory");
}

// A module that cannot be loaded shows which files would go to libav.
TEST_F(MusicWithoutLibav, TheDecoderIsChosenByContentNotByName) {
    testing_support::TempFolder tmp;
    // Nothing exists at this path, so each attempt to use the module fails and leaves a message
    // that the checks can recognise.
    engine::DecoderModule none(tmp.path("libkova_libav.so"));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    testing_support::writeToneWav(tmp.path("tone.wav"), 0.2);
    // The first eleven bits are set, as in an MP3 frame header. The layer bits, zero in the second
    // byte, tell the two apart, so a check of the sync bits alone would take this for MP3.
    std::string adts = "\xff\xf1\x50\x80";  // an AAC frame header
    adts += std::string(2000, '\x21');
    struct Case {
        std::string name, content;
        bool plays;  // else it goes to libav
    } cases[] = {
        {"ogg-inside.mp3", bytes(media("tone.ogg")), true},
        {"mp3-inside.ogg", bytes(media("tone.mp3")), true},
        {"wav-inside.mp3", bytes(tmp.path("tone.wav")), false},
        {"aac-inside.mp3", adts, false},
        {"empty.ogg", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.write(c.name, c.content);
        std::string error;
        // The module is passed in, so a file that goes to libav meets the broken one and not the
        // default.
        auto decoder = MediaDecoder::openSound(path, {44100, 2}, error, none);
        EXPECT_EQ(decoder != nullptr, c.plays) << error;
        if (!c.plays) {
            // A search with rfind from position 0 can match only at the start, so this tests the
            // beginning and leaves the loader's own words after it open.
            EXPECT_EQ(error.rfind("cannot open sound " + path + ": the decoder module cannot be loaded: ", 0), 0u)
                << error;
        }
    }
}

TEST(DecoderModuleLoading, AModuleThatCannotBeLoadedGivesTheErrorLineAndNoCrash) {
    testing_support::TempFolder tmp;
    const std::string notElf = tmp.write("libnot-elf.so", std::string(4096, 'x'));
    // Three ways for loading to fail: no file, a file that is not a library, and a real library
    // without the entry point. The last has no slash in its name, so the loader looks for it in
    // the system's library folders.
    struct Case {
        std::string module;
        std::string says;
    } cases[] = {
        {tmp.path("libkova_libav.so"), "cannot open shared object file"},
        {notElf, "invalid ELF header"},
        {"libz.so.1", "undefined symbol: kova_libav_open"},
    };
    const std::string clip = media("clip.avi");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        engine::DecoderModule module(c.module);
        // Must exist before the video, because the message is logged while the video opens.
        testing_support::LogCapture log;
        engine::VideoPlayback video(clip, nullptr, module);
        EXPECT_FALSE(video.isOpen());
        EXPECT_EQ(video.width(), 0);
        video.play();
        video.tick(0.1f);
        EXPECT_FALSE(video.isPlaying());
        // Exactly one line, even after play and tick on the closed video. It is an assertion
        // because the next line reads element 0.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        EXPECT_EQ(line.rfind("VideoPlayback: cannot open video " + clip + ": the decoder module cannot be loaded: ", 0),
                  0u)
            << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;

        // Sound that only libav reads fails the same way; music of the engine's own formats plays.
        std::string error;
        // A WAV file goes to libav in this engine, so it needs the module that just failed, while
        // the Ogg file below does not.
        const std::string wav = tmp.path("tone.wav");
        testing_support::writeToneWav(wav, 0.2);
        EXPECT_FALSE(MediaDecoder::openSound(wav, {44100, 2}, error, module));
        EXPECT_EQ(error.rfind("cannot open sound " + wav + ": the decoder module cannot be loaded: ", 0), 0u) << error;
        EXPECT_TRUE(MediaDecoder::openSound(media("tone.ogg"), {44100, 2}, error, module)) << error;
    }
    // The failed attempts must not have pulled in libav; the next test also starts from this
    // state.
    EXPECT_FALSE(mapped("libavcodec"));
}

// Last in this program: it loads the module.
TEST(DecoderModuleLoading, TheFirstVideoLoadsTheModuleAndPlays) {
    // Shows that the video opened below does the loading, not an earlier test.
    ASSERT_FALSE(mapped("libavcodec"));
    engine::VideoPlayback video(media("clip.avi"), nullptr);
    ASSERT_TRUE(video.isOpen());
    // Opening alone loads the module, before play is called.
    EXPECT_TRUE(mapped("libavcodec"));
    EXPECT_TRUE(mapped(engine::kLibavModuleFile));
    EXPECT_EQ(video.width(), 64);
    EXPECT_EQ(video.height(), 48);
    video.setLockstep(true);
    video.play();
    int frames = 0;
    // Thirty frames at two ticks each need about 60 ticks; 400 is only a bound against a clip that
    // never ends.
    for (int i = 0; i < 400 && video.isPlaying(); ++i) {
        video.tick(1.0f / 60);  // two ticks a frame: each frame shows
        frames += video.hasNewFrame();
        video.clearNewFrame();
    }
    EXPECT_FALSE(video.isPlaying());
    // Lockstep drops no frames, so the count is exact here.
    EXPECT_EQ(frames, 30);
    ASSERT_NE(video.frame(), nullptr);

    // Once loaded, sound that only libav reads opens too.
    testing_support::TempFolder tmp;
    const std::string wav = tmp.path("tone.wav");
    testing_support::writeToneWav(wav, 0.2);
    std::string error;
    // The same kind of file that failed with the broken modules now opens through the default one.
    EXPECT_NE(MediaDecoder::openSound(wav, {44100, 2}, error), nullptr) << error;
}
