// The media list: what each line asks for, and each mistake named by file and line.
#include "placeholders/MediaList.h"

#include <gtest/gtest.h>

namespace {

using placeholders::MediaEntry;
using placeholders::MediaKind;

// A refused list gives an empty vector, so callers assert the number of entries before they index
// into it.
std::vector<MediaEntry> parsed(const std::string& text) {
    auto r = placeholders::parseMediaList(text, "media.list");
    if (auto* error = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<std::vector<MediaEntry>>(r);
}

TEST(MediaList, LinesGiveEntriesWithTheirSizesLengthsAndDefaults) {
    auto entries = parsed(
        "# the remote screen\n"
        "extensions/background.png  image  800x600\n"
        "\n"
        "   sound/btn.ogg sound 0.5s   # the button\n"
        "\"image/배경 1.jpg\" image #FF8800 1280x720\n"
        "sound/bgm.mp3 music\n"
        "etc/ed.avi video 5s 640x360\n"
        "etc/op.mp4 video\r\n"
        "image/small.png image\n"
        "image/catcher.png image transparent 640x80\n");
    // Must stop the test on a mismatch, since the loop below indexes want, which has eight rows,
    // by entry number.
    ASSERT_EQ(entries.size(), 8u);
    struct Want {
        const char* path;
        MediaKind kind;
        int w, h;
        double seconds;
        // Counted from 1 in the whole text, with the lines that give no entry included.
        int line;
    } want[] = {
        {"extensions/background.png", MediaKind::Image, 800, 600, 0, 2},
        {"sound/btn.ogg", MediaKind::Sound, 0, 0, 0.5, 4},
        {"image/배경 1.jpg", MediaKind::Image, 1280, 720, 0, 5},
        {"sound/bgm.mp3", MediaKind::Music, 0, 0, placeholders::kDefaultMusicSeconds, 6},
        {"etc/ed.avi", MediaKind::Video, 640, 360, 5, 7},
        {"etc/op.mp4", MediaKind::Video, placeholders::kDefaultVideoWidth, placeholders::kDefaultVideoHeight,
         placeholders::kDefaultVideoSeconds, 8},
        {"image/small.png", MediaKind::Image, placeholders::kDefaultPictureWidth, placeholders::kDefaultPictureHeight, 0, 9},
        {"image/catcher.png", MediaKind::Image, 640, 80, 0, 10},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        SCOPED_TRACE(want[i].path);
        EXPECT_EQ(e.path, want[i].path);
        EXPECT_EQ(e.kind, want[i].kind);
        // Sounds and music have no picture size, so the zeros in their rows are only fillers and
        // are not compared.
        if (e.kind == MediaKind::Image || e.kind == MediaKind::Video) {
            EXPECT_EQ(e.width, want[i].w);
            EXPECT_EQ(e.height, want[i].h);
        }
        EXPECT_DOUBLE_EQ(e.seconds, want[i].seconds);
        EXPECT_EQ(e.line, want[i].line);
        // Just the last line, at index 7, asks for transparency; for the others it must be off.
        EXPECT_EQ(e.transparent, i == 7);
    }
    // The colour tests false when the line names none, so a plain picture and a transparent one
    // both have no colour.
    EXPECT_EQ(entries[2].colour, 0xFF8800u);
    EXPECT_FALSE(entries[0].colour);
    EXPECT_FALSE(entries[7].colour);
}

// Each text holds one mistake, after a correct line in some rows to show that the line number
// moves on. The limits are tried from both sides: 0x10 is below the smallest size and 9000x10
// above the largest, while 321x240 is within them but has an odd width for a video.
TEST(MediaList, MistakesAreNamedByFileAndLine) {
    struct Case {
        std::string text;
        // Part of the expected message. Some rows give it with the file and line in front, others
        // only the reason.
        const char* said;
    } cases[] = {
        {"a.png\n", "media.list:1: 'a.png' needs a kind"},
        {"ok.png image\nb.png picture\n", "media.list:2: unknown kind 'picture'"},
        {"../x.png image\n", "media.list:1: '../x.png' is not a relative path of names"},
        {"/abs/x.png image\n", "is not a relative path of names"},
        {"image/.hidden.png image\n", "a name beginning with '.' is never packed"},
        {"\"image/open.png image\n", "media.list:1: a quoted path is not closed"},
        {"s.ogg sound 640x480\n", "a sound has no picture size"},
        {"a.png image 3s\n", "a picture has no length"},
        {"a.png image 10x10 20x20\n", "the size is given twice"},
        {"a.png image 0x10\n", "a size runs from 1x1 to 8192x8192"},
        {"a.png image 9000x10\n", "a size runs from 1x1 to 8192x8192"},
        {"v.avi video 321x240\n", "even numbers"},
        {"s.ogg sound 0s\n", "a length runs above 0 up to 3600 seconds"},
        {"a.png image big\n", "'big' is no size"},
        {"a.png image #12345\n", "'#12345' is no size"},
        {"a.gif image\n", "pictures are written as .png, .jpg or .jpeg"},
        {"s.flac sound\n", "sounds are written as .ogg, .mp3 or .wav"},
        {"v video\n", "a video's extension names its container"},
        {"a.png image\n\na.png image 10x10\n", "media.list:3: 'a.png' is listed twice"},
        {"s.ogg sound transparent\n", "a sound cannot be transparent"},
        {"v.avi video transparent\n", "a video cannot be transparent"},
        {"a.png image transparent transparent\n", "transparent is given twice"},
        {"a.jpg image transparent\n", "'a.jpg': a transparent picture is written as .png"},
        {"a.png image transparent #102030\n", "a transparent picture has no colour"},
        {"a.png image \"transparent\"\n", "'transparent' is no size"},
    };
    // In the last row the quotes make transparent an ordinary word instead of the keyword, so it
    // is refused as a size.
    for (const auto& c : cases) {
        auto r = placeholders::parseMediaList(c.text, "media.list");
        auto* error = std::get_if<std::string>(&r);
        ASSERT_TRUE(error) << c.text;
        EXPECT_NE(error->find(c.said), std::string::npos) << c.text << " -> " << *error;
    }
}

}  // namespace

// Lists merged from two branches may hold the same line twice, spaced differently.
TEST(MediaList, ARepeatThatSaysTheSameIsOneEntry) {
    // Lines are compared by what they ask for, not by spacing or comments, so three lines give two
    // entries. The one kept for the repeated path carries the number of its first line, 1.
    auto entries = parsed(
        "image/ui/blank.png image 1280x720\n"
        "sound/a.ogg sound\n"
        "image/ui/blank.png      image     1280x720   # again\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "image/ui/blank.png");
    EXPECT_EQ(entries[0].line, 1);
    // The size is the same in both lines, yet the added colour makes them disagree; the mistake is
    // reported at the second line.
    auto r = placeholders::parseMediaList("image/ui/blank.png image 1280x720\nimage/ui/blank.png image 1280x720 #101010\n",
                                          "media.list");
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << "a repeat with another colour is a mistake";
    EXPECT_EQ(std::get<std::string>(r), "media.list:2: 'image/ui/blank.png' is listed twice");
    // Transparency counts as a difference too, even though both lines ask for 64x64.
    r = placeholders::parseMediaList("image/ui/fake.png image 64x64\nimage/ui/fake.png image 64x64 transparent\n",
                                     "media.list");
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << "a transparent repeat of an opaque picture is a mistake";
    EXPECT_EQ(std::get<std::string>(r), "media.list:2: 'image/ui/fake.png' is listed twice");
}
