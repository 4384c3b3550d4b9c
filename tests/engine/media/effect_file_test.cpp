// Effect files before decoding: an Ogg stream is handed on up to its last whole page, whatever
// follows it, and a file above the cap is refused without being read.
#include "engine/media/EffectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TempFolder.h"
#include "TestClip.h"
#include "engine/platform/FileUtils.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The fixed seed gives the same bytes in every run, so a failure can be repeated.
std::vector<std::uint8_t> junk(std::size_t n) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Where each page of a whole stream starts, and its end.
std::vector<std::size_t> pageStarts(const std::vector<std::uint8_t>& ogg) {
    std::vector<std::size_t> starts;
    // An Ogg page has a 27-byte header whose last byte counts the segments, then one length byte
    // for each segment, then the data. Two segments of 255 and 10 bytes make a page of 27 + 2 +
    // 265 = 294. The segment table is read without a bounds check, so the input has to be a whole
    // stream.
    for (std::size_t at = 0; at + 27 <= ogg.size();) {
        starts.push_back(at);
        std::size_t length = 27 + ogg[at + 26];
        for (std::size_t i = 0; i < ogg[at + 26]; ++i) length += ogg[at + 27 + i];
        at += length;
    }
    return starts;
}

TEST(EffectFile, AnOggStreamEndsAtItsLastWholePage) {
    testing_support::TempFolder dir;
    ASSERT_TRUE(testing_support::writeTestClip(dir.path("clip.ogg"), 0, 0, 10, 2.0, true));
    const std::vector<std::uint8_t> clip = bytesOf(*engine::FileUtils::readFile(dir.path("clip.ogg")));
    const std::vector<std::size_t> starts = pageStarts(clip);
    // With at least four pages, starts[2] is neither the first page nor the last.
    ASSERT_GE(starts.size(), 4u);
    const std::size_t lastPage = starts.back();
    auto plus = [&](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> out = clip;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    std::vector<std::uint8_t> flipped = clip;
    // One changed bit past the header breaks the page's checksum while its length fields in the
    // header stay intact.
    flipped[starts[2] + 40] ^= 0x10;  // a damaged page inside: stepped over
    std::vector<std::uint8_t> flippedLast = clip;
    flippedLast[lastPage + 40] ^= 0x10;
    const std::vector<std::uint8_t> wav = bytesOf("RIFF....WAVEfmt ");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t length;
    };
    // Damage to the last page, or a cut in it, moves the end back to where that page starts, while
    // damage further in does not. Input that is not Ogg keeps its full length.
    const Case cases[] = {
        {"whole", clip, clip.size()},
        {"a damaged tail", plus(junk(1 << 20)), clip.size()},
        {"a tail of zeros", plus(std::vector<std::uint8_t>(1 << 20)), clip.size()},
        {"a tail that begins like a page", plus(bytesOf("OggS\0\x02junkjunkjunkjunkjunkjunkjunk")), clip.size()},
        {"cut inside the last page", {clip.begin(), clip.end() - 10}, lastPage},
        {"a damaged page inside", flipped, clip.size()},
        {"a damaged last page", flippedLast, lastPage},
        {"not Ogg", wav, wav.size()},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::oggWholePagesLength(c.bytes), c.length);
    }
}

TEST(EffectFile, AFileAboveTheCapIsRefusedUnread) {
    testing_support::TempFolder dir;
    const std::string path = dir.path("long.ogg");
    ASSERT_TRUE(testing_support::writeTestClip(path, 0, 0, 10, 1.0, true));
    // One byte above the cap is refused; the cap itself, set further down, is still accepted.
    std::filesystem::resize_file(path, engine::kMaxEffectFileBytes + 1);
    std::string error;
    EXPECT_EQ(engine::readEffectFile(path, error), std::nullopt);
    EXPECT_NE(error.find("larger than 16 MiB"), std::string::npos) << error;

    std::filesystem::resize_file(path, engine::kMaxEffectFileBytes);
    auto bytes = engine::readEffectFile(path, error);
    ASSERT_TRUE(bytes) << error;
    // The file is now padded with zeros up to the cap, yet only the short clip at its front may
    // come back.
    EXPECT_LT(bytes->size(), std::size_t{100000}) << "the zeros after the stream are not handed on";

    // A device has no end to read to and no useful size, so it must be refused for its kind. The
    // exact match also shows that the earlier message was replaced, not added to.
    EXPECT_EQ(engine::readEffectFile("/dev/zero", error), std::nullopt);
    EXPECT_EQ(error, "not a regular file");
}

}  // namespace
