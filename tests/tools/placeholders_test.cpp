// The placeholder maker run as a program: every file decodes at the size and length its line states,
// and shows its colour, its outline and its name in a corner, or nothing when it is transparent.
#include <gtest/gtest.h>

#include <cmath>

#include "RunProgram.h"
#include "TempFolder.h"
#include "engine/image/Image.h"
#include "engine/media/MediaDecoder.h"

namespace {

using testing_support::TempFolder;

// Channels are ints so that differences between them can go negative instead of wrapping as bytes
// would.
struct Rgb {
    int r, g, b;
};

// Drops the alpha byte, so a transparent pixel compares by its colour alone.
Rgb at(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

// Each channel is compared separately and the tolerance is inclusive; 0 demands an exact match.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a region that are not the field's colour: the label's ink.
int inkPixels(const uint8_t* rgba, int width, int x0, int y0, int x1, int y1, Rgb field, int tolerance) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The region is half open, and rows are taken as packed, four bytes per pixel. The
            // cast widens the row offset before it is multiplied.
            const uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
            if (!near({p[0], p[1], p[2]}, field, tolerance)) ++ink;
        }
    return ink;
}

// Where a label may lie: one small line in the top-right corner, right of the picture's left quarter.
constexpr int kLabelRows = 32, kBorder = 8;
// For 800x600 this covers x 200 to 791 and y 8 to 31. In a picture less than 40 high the lower
// border ends the region first: at 24x24 it stops after y 15.
int inkInCorner(const uint8_t* rgba, int w, int h, Rgb field, int tolerance) {
    return inkPixels(rgba, w, w / 4, kBorder, w - kBorder, std::min(kLabelRows, h - kBorder), field, tolerance);
}
// Leaves out the border on all four sides so the outline is not counted as ink.
int inkInside(const uint8_t* rgba, int w, int h, Rgb field, int tolerance) {
    return inkPixels(rgba, w, kBorder, kBorder, w - kBorder, h - kBorder, field, tolerance);
}
// For 320x240 this is x 40 to 279 and y 60 to 179, well below the label rows.
int inkInMiddle(const uint8_t* rgba, int w, int h, Rgb field, int tolerance) {
    return inkPixels(rgba, w, w / 8, h / 4, w * 7 / 8, h * 3 / 4, field, tolerance);
}

// Measures length by decoding to the end and counting bytes: mono samples of two bytes at 44100
// per second, so 88200 bytes make one second. It relies on the decoder adding to the sample
// buffer, which is not cleared between calls. A file that does not open gives -1, which also fails
// the caller's comparison.
double soundSeconds(const std::string& path) {
    std::string error;
    engine::AudioTarget mono{44100, 1};
    auto decoder = engine::MediaDecoder::openSound(path, mono, error);
    EXPECT_TRUE(decoder) << path << ": " << error;
    if (!decoder) return -1;
    std::vector<uint8_t> samples;
    double seconds = 0;
    // The bound keeps a decoder that never reports its end from hanging the test.
    for (int i = 0; i < 100000; ++i) {
        // A sound has no picture, so no pixel buffer is passed.
        auto item = decoder->next(nullptr, seconds, samples);
        if (item == engine::MediaDecoder::Item::End) break;
        if (item == engine::MediaDecoder::Item::Error) {
            ADD_FAILURE() << path << ": " << decoder->error();
            break;
        }
    }
    return static_cast<double>(samples.size()) / 2 / 44100;
}

// Writes the list into one temporary folder and has the program fill another. Keeping them apart
// lets a test check that nothing was written without finding the list itself.
class Placeholders : public testing::Test {
protected:
    toolstest::ProgramRun make(const std::string& list) {
        return toolstest::runProgram(KOVA_PLACEHOLDERS, {game_.write("media.list", list), out_.path()});
    }
    TempFolder game_, out_;
};

// The second path is quoted in the list because it contains a space.
TEST_F(Placeholders, PicturesHaveTheStatedSizeTheirColourAnOutlineAndTheirNameInTheTopRightCorner) {
    auto run = make("extensions/background.png image 800x600 #3366cc\n"
                    "\"image/bg/배경 1.jpg\" image 1280x720 #cc8833\n"
                    "image/ui/btn.png image 170x64 #aa3344\n"
                    "extensions/sliderThumb.png image 24x24 #20c040\n");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Case {
        std::string file;
        int w, h;
        Rgb field;
        int tolerance;  // JPEG is lossy
        bool named;     // too small for any name
    } cases[] = {
        {"extensions/background.png", 800, 600, {0x33, 0x66, 0xcc}, 0, true},
        {"image/bg/배경 1.jpg", 1280, 720, {0xcc, 0x88, 0x33}, 12, true},
        {"image/ui/btn.png", 170, 64, {0xaa, 0x33, 0x44}, 0, true},
        {"extensions/sliderThumb.png", 24, 24, {0x20, 0xc0, 0x40}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto image = engine::loadImageFile(out_.path(c.file), error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        // The outline is the field at two fifths of its brightness, in integer division: 0x33,
        // 0x66, 0xcc (51, 102, 204) gives 20, 40, 81.
        Rgb outline{c.field.r * 2 / 5, c.field.g * 2 / 5, c.field.b * 2 / 5};
        // The extra 4 allows for rounding even where the format is lossless.
        EXPECT_TRUE(near(at(*image, 0, 0), outline, c.tolerance + 4));
        EXPECT_TRUE(near(at(*image, c.w - 1, c.h / 2), outline, c.tolerance + 4));
        // This point lies left of the label's region. In the 24x24 picture it is (3, 3), so the
        // outline there may be at most three pixels thick.
        EXPECT_TRUE(near(at(*image, c.w / 8, c.h / 8), c.field, c.tolerance));
        const uint8_t* rgba = image->pixels.data();
        const int corner = inkInCorner(rgba, c.w, c.h, c.field, c.tolerance + 40);
        // Equal counts mean the label has no pixels outside its corner, because the larger region
        // would otherwise count more.
        EXPECT_EQ(inkInside(rgba, c.w, c.h, c.field, c.tolerance + 40), corner) << "ink outside the corner";
        if (c.named) {
            EXPECT_GT(corner, 60) << "no label in the corner";
        } else {
            EXPECT_EQ(corner, 0);
        }
    }
}

TEST_F(Placeholders, ATransparentPictureIsClearEverywhere) {
    auto run = make("image/textbox/fake.png image 640x80 transparent\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string error;
    auto image = engine::loadImageFile(out_.path("image/textbox/fake.png"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 80);
    int seen = 0;
    // Starts at the first alpha byte and steps by whole pixels; each nonzero alpha adds one.
    for (size_t i = 3; i < image->pixels.size(); i += 4) seen += image->pixels[i] != 0;
    EXPECT_EQ(seen, 0) << "pixels that show";
}

TEST_F(Placeholders, SoundsAndMusicDecodeWithTheStatedLength) {
    auto run = make("sound/btn.ogg sound 0.5s\n"
                    "sound/se.mp3 sound 1.5s\n"
                    "sound/w.wav sound 0.25s\n"
                    "sound/bgm/title.ogg music 4s\n");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Case {
        const char* file;
        double seconds;
    } cases[] = {{"sound/btn.ogg", 0.5}, {"sound/se.mp3", 1.5}, {"sound/w.wav", 0.25}, {"sound/bgm/title.ogg", 4}};
    // The slack of 0.06 s is about 2646 samples, room for codecs that pad to whole frames.
    for (const auto& c : cases) EXPECT_NEAR(soundSeconds(out_.path(c.file)), c.seconds, 0.06) << c.file;
}

// The second video states no colour, so the checks against a known field colour apply to the first
// one only.
TEST_F(Placeholders, VideosHaveTheStatedSizeLengthAndPictureWithABarThatFills) {
    auto run = make("etc/ed.avi video 320x240 2s #8040c0\netc/op.mp4 video 160x90 1s\n");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Case {
        const char* file;
        int w, h;
        double seconds;
    } cases[] = {{"etc/ed.avi", 320, 240, 2}, {"etc/op.mp4", 160, 90, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        engine::AudioTarget target;
        auto decoder = engine::MediaDecoder::open(out_.path(c.file), &target, error);
        ASSERT_TRUE(decoder) << error;
        EXPECT_EQ(decoder->width(), c.w);
        EXPECT_EQ(decoder->height(), c.h);
        EXPECT_TRUE(decoder->hasAudio());
        // One pixel buffer serves the whole decode, so the first frame has to be copied out; the
        // buffer itself holds the last frame after the loop.
        std::vector<uint8_t> rgba(static_cast<size_t>(c.w) * c.h * 4), first, samples;
        double seconds = 0, last = -1;
        int frames = 0;
        for (int i = 0; i < 100000; ++i) {
            auto item = decoder->next(rgba.data(), seconds, samples);
            // An error ends the loop quietly, but the frame count and lengths below then expose
            // the missing part.
            if (item == engine::MediaDecoder::Item::End || item == engine::MediaDecoder::Item::Error) break;
            if (item != engine::MediaDecoder::Item::Video) continue;
            if (frames++ == 0) first = rgba;
            last = seconds;
        }
        // Thirty frames per second: 2 s must give exactly 60.
        EXPECT_EQ(frames, static_cast<int>(c.seconds * 30));
        // A frame's time is when it starts, so one frame's duration is added: 59/30 + 1/30 = 2 s.
        EXPECT_NEAR(last + 1.0 / 30, c.seconds, 0.04);
        // Four bytes make one moment of sound here: two channels of two bytes each.
        EXPECT_NEAR(static_cast<double>(samples.size()) / 4 / target.frequency, c.seconds, 0.1);
        // Near the bottom-right corner the bar (above the outline) has reached the last frame, not the first.
        auto px = [&](const std::vector<uint8_t>& f, int x, int y) {
            const uint8_t* p = f.data() + (static_cast<size_t>(y) * c.w + x) * 4;
            return Rgb{p[0], p[1], p[2]};
        };
        // In 320x240 this is (310, 231), in 160x90 it is (150, 87).
        Rgb firstCorner = px(first, c.w - 10, c.h - c.h / 25), lastCorner = px(rgba, c.w - 10, c.h - c.h / 25);
        EXPECT_FALSE(near(firstCorner, lastCorner, 30));
        if (std::string(c.file) == "etc/ed.avi") {
            EXPECT_TRUE(near(px(first, c.w / 8, c.h / 8), {0x80, 0x40, 0xc0}, 16));
            EXPECT_GT(inkInCorner(first.data(), c.w, c.h, {0x80, 0x40, 0xc0}, 60), 60);
            EXPECT_EQ(inkInMiddle(first.data(), c.w, c.h, {0x80, 0x40, 0xc0}, 60), 0);
        }
    }
}

// The first line is valid, yet its picture must not appear either, so the list has to be checked
// in full before output begins.
TEST_F(Placeholders, AMistakeInTheListStopsWithItsLineAndWritesNothing) {
    auto run = make("a.png image 10x10\nb.png image 10x\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("media.list:2: '10x' is no size"), std::string::npos) << run.err;
    EXPECT_TRUE(out_.names().empty());
    // A list that cannot be read gives status 1, like a mistake in it; a wrong number of arguments
    // gives 2.
    EXPECT_EQ(toolstest::runProgram(KOVA_PLACEHOLDERS, {game_.path("missing.list"), out_.path()}).status, 1);
    EXPECT_EQ(toolstest::runProgram(KOVA_PLACEHOLDERS, {game_.path("only-one-argument")}).status, 2);
}

}  // namespace
