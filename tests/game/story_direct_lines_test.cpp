// The two lines the story writes straight into the text window, played by the real player headless:
// a tap while the line is typed shows the rest of it, the two ideographs in its middle are drawn in
// the other font and the letters around them in the window's own, and the line enters the backlog
// as one entry in its place among the talk lines.
#include "StoryModule.h"
#include "StoryRun.h"
#include "base/Utf8.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"

namespace {

using namespace storyrun;

struct DirectLine {
    int before;  // the talk line before it
    int first;   // its statement; the text follows at +3, +5 and +7, the click at +8
    std::string name() const { return std::to_string(first); }
    int waiting() const { return first + 9; }
};
const DirectLine kLines[] = {{646, 647}, {660, 661}};
constexpr double kTextInterval = 0.02;  // "$text": one letter every 0.02 s

class StoryDirectLines : public StoryRun {
protected:
    static void SetUpTestSuite() {
        StoryRun::SetUpTestSuite();
        if (HasFatalFailure()) return;
        const std::string shots = runFolder("direct");
        Script s;
        s.start().skip();
        for (const DirectLine& l : kLines) {
            if (&l == &kLines[0]) s.at(l.before).endSkip().tap(1.5);
            else s.at(l.before).tap(2.5);
            // From the click on, the line is being typed: no letter of the middle is out yet at 0.02 s,
            // and the tap at 0.25 s comes before the last letter.
            s.at(l.first + 8);
            s.after(0.02, {{"screenshot", shots + "/bare" + l.name() + ".png"}});
            s.tap(0.25).dump(0.4, "completed" + l.name());
            s.after(2, {{"screenshot", shots + "/typed" + l.name() + ".png"}});
            s.dump(2, "typed" + l.name()).tap(2.5).dump(3.5, "after" + l.name());
            for (int next = l.first + 10; next < l.first + 13; ++next) {
                s.at(next);
                if (next == l.first + 12) s.dump(1.5, "later" + l.name());  // the lines before have long closed
                s.tap(2.5);
            }
        }
        storedSettings("direct");
        run_ = new Run(play("direct", s, 400));

        // Auto-read switched on in the drawer before the first of them; nothing taps from then on.
        Script a;
        a.start().skip();
        a.at(kLines[0].before).endSkip().tap(1.0, 1237, 611).tap(2.0, 980, 400);
        for (const DirectLine& l : kLines) {
            a.at(l.first + 8);
            for (int i = 0; i < kAutoDumps; ++i) a.dump(kAutoStep * (i + 1), autoDump(l, i));
        }
        storedSettings("direct-auto");
        autoRun_ = new Run(play("direct-auto", a, 400));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
        delete autoRun_;
        autoRun_ = nullptr;
        StoryRun::TearDownTestSuite();
    }
    void SetUp() override { ASSERT_TRUE(run_ && run_->end.status == 0) << (run_ ? run_->end.out : "no run"); }

    const Run& run() const { return *run_; }
    static std::string shot(const std::string& name) { return runFolder("direct") + "/" + name + ".png"; }
    // A font file as the package holds it.
    static std::string packagedFont(const std::string& logical) {
        const fs::path package = folder_->path("package");
        json files = json::parse(screentest::readFile(package / "src/files.json"), nullptr, false);
        return files.contains(logical) ? (package / "res" / files[logical].get<std::string>()).string() : "";
    }
    // The letters the line hands the window, its opening line break left out.
    static std::string letters(const DirectLine& l) {
        std::string all;
        for (int offset : {3, 5, 7})
            for (const auto& letter : gametest::storyModule().body->code.at(l.first + offset - 1).texts)
                if (letter != "\n") all += letter;
        return all;
    }
    static constexpr int kAutoDumps = 20;
    static constexpr double kAutoStep = 0.15;
    static std::string autoDump(const DirectLine& l, int i) { return "auto" + l.name() + "-" + std::to_string(i); }

    static inline Run* run_ = nullptr;
    static inline Run* autoRun_ = nullptr;
};

// The letter labels of the text window, in the order they were made.
std::vector<const json*> letterLabels(const json& dump) {
    std::vector<const json*> labels;
    for (const auto& n : dump["nodes"])
        if (n["type"] == "Label") labels.push_back(&n);
    return labels;
}

// How much white a letter put on the screen: per pixel of its place, the share of the way from the
// picture without letters to white, summed.
double inkOnScreen(const engine::Image& bare, const engine::Image& typed, const json& window, const json& label) {
    const double cx = window["x"].get<double>() + label["x"].get<double>();
    const double cy = window["y"].get<double>() + label["y"].get<double>();
    const double w = label["width"].get<double>(), h = label["height"].get<double>();
    double sum = 0;
    for (int y = static_cast<int>(cy - h / 2) - 2; y <= static_cast<int>(cy + h / 2) + 2; ++y)
        for (int x = static_cast<int>(cx - w / 2) - 2; x <= static_cast<int>(cx + w / 2) + 2; ++x) {
            if (x < 0 || y < 0 || x >= typed.width || y >= typed.height) continue;
            double share = 0;
            for (int c = 0; c < 3; ++c) {
                const double under = bare.at(x, y)[c], now = typed.at(x, y)[c];
                if (255 - under > 40) share = std::max(share, (now - under) / (255 - under));
            }
            sum += std::max(0.0, share);
        }
    return sum;
}

// The same measure for the glyph as the font rasterises it at the window's size.
double inkOfGlyph(engine::Font& font, const std::string& letter) {
    engine::GlyphAtlas atlas;
    const auto* g = atlas.glyph(font.glyphFor(base::decodeUtf8(letter).at(0).code), 25, {});
    if (!g) return 0;
    const auto& page = atlas.pages().at(static_cast<size_t>(g->page));
    double sum = 0;
    for (int y = 0; y < g->rect.h; ++y)
        for (int x = 0; x < g->rect.w; ++x)
            sum += page.pixels[static_cast<size_t>(g->rect.y + y) * page.size + g->rect.x + x] / 255.0;
    return sum;
}

TEST_F(StoryDirectLines, ATapWhileTypingShowsTheWholeLineWhichThenWaits) {
    for (const DirectLine& l : kLines) {
        SCOPED_TRACE(l.name());
        const json& completed = run()["completed" + l.name()];
        ASSERT_TRUE(completed.is_object()) << run().end.out;
        // 0.4 s in, typing alone would not have come to the end of the line.
        ASSERT_LT(0.4 / kTextInterval, static_cast<double>(base::decodeUtf8(letters(l)).size()));
        std::string shown;
        for (const json* label : letterLabels(completed)) shown += (*label)["text"].get<std::string>();
        EXPECT_EQ(shown, letters(l));
        EXPECT_EQ(storyAt(completed), l.waiting()) << "the first tap does not pass the line";
        EXPECT_EQ(storyAt(run()["typed" + l.name()]), l.waiting());
        EXPECT_GT(storyAt(run()["after" + l.name()]), l.waiting());
    }
}

TEST_F(StoryDirectLines, TheIdeographsAreDrawnInTheOtherFontAndTheLettersAroundThemInTheWindowsOwn) {
    const std::string regularFile = packagedFont("font/IropkeBatangM.ttf"), boldFile = packagedFont("font/NanumGothicBold.ttf");
    ASSERT_FALSE(regularFile.empty() || boldFile.empty());
    engine::FontLibrary fonts;
    engine::Font& regular = *fonts.font(regularFile);
    engine::Font& bold = *fonts.font(boldFile);
    for (const DirectLine& l : kLines) {
        SCOPED_TRACE(l.name());
        auto bare = readImage(shot("bare" + l.name()));
        auto typed = readImage(shot("typed" + l.name()));
        ASSERT_TRUE(bare && typed);
        const json& dump = run()["typed" + l.name()];
        const json* window = node(dump, "KOVA_dialog_background");
        ASSERT_NE(window, nullptr);
        const auto labels = letterLabels(dump);
        const auto& ideographs = gametest::storyModule().body->code.at(l.first + 4).texts;
        ASSERT_EQ(ideographs.size(), 2u);
        size_t at = 0;
        while (at < labels.size() && (*labels[at])["text"] != ideographs[0]) ++at;
        ASSERT_LT(at + 1, labels.size());
        // The ideographs, and a syllable on either side of them.
        std::vector<std::pair<size_t, bool>> checks = {{at, true}, {at + 1, true}};
        for (size_t i = at; i-- > 0;)
            if ((*labels[i])["text"].get<std::string>().size() == 3) {
                checks.push_back({i, false});
                break;
            }
        for (size_t i = at + 2; i < labels.size(); ++i)
            if ((*labels[i])["text"].get<std::string>().size() == 3) {
                checks.push_back({i, false});
                break;
            }
        ASSERT_EQ(checks.size(), 4u);
        for (const auto& [index, inBold] : checks) {
            const std::string letter = (*labels[index])["text"];
            SCOPED_TRACE(letter);
            const double drawn = inkOnScreen(*bare, *typed, *window, *labels[index]);
            const double asBold = inkOfGlyph(bold, letter), asRegular = inkOfGlyph(regular, letter);
            ASSERT_GT(std::abs(asBold - asRegular), 0.3 * asRegular) << "the two fonts must tell apart";
            const double want = inBold ? asBold : asRegular, other = inBold ? asRegular : asBold;
            // Far nearer the font it should have than the other: a blank, a box or the other font misses.
            EXPECT_LT(std::abs(drawn - want), 0.4 * std::abs(want - other)) << drawn << " drawn, " << want << " in its font, "
                                                                             << other << " in the other";
        }
    }
}

TEST_F(StoryDirectLines, EachLineEntersTheBacklogOnceInItsPlaceAmongTheTalkLines) {
    const auto& body = gametest::storyModule().body->code;
    auto said = [&](int n) { return "\n" + gametest::textArgument(body.at(n - 1), "대사"); };
    for (const DirectLine& l : kLines) {
        SCOPED_TRACE(l.name());
        const json& later = run()["later" + l.name()];
        ASSERT_TRUE(later.is_object()) << run().end.out;
        const json& entries = later["backlog"]["entries"];
        ASSERT_GE(entries.size(), 4u);
        const size_t end = entries.size();
        const std::vector<std::string> want = {said(l.before), "\n" + letters(l), said(l.first + 10), said(l.first + 11)};
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(entries[end - 4 + i]["text"], want[i]) << i;
            EXPECT_EQ(entries[end - 4 + i]["name"], "") << i;
        }
    }
}

TEST_F(StoryDirectLines, AutoReadTypesEachLineOutWaitsItsDelayAndGoesOnWithoutATap) {
    ASSERT_TRUE(autoRun_ && autoRun_->end.status == 0) << (autoRun_ ? autoRun_->end.out : "no run");
    const double delay = 50 * 2 / 100.0;  // "$automode" 50
    for (const DirectLine& l : kLines) {
        SCOPED_TRACE(l.name());
        const double typing = static_cast<double>(base::decodeUtf8(letters(l)).size()) * kTextInterval;
        std::optional<double> whole, gone;
        for (int i = 0; i < kAutoDumps; ++i) {
            const json& d = (*autoRun_)[autoDump(l, i)];
            ASSERT_TRUE(d.is_object()) << autoRun_->end.out;
            const double t = kAutoStep * (i + 1);
            if (storyAt(d) != l.waiting()) {
                if (!gone) gone = t;
                continue;
            }
            EXPECT_FALSE(gone) << "the line came back at " << t;
            // The drawer's speed sample stays behind transparent once the drawer is shut.
            std::string shown;
            for (const json* label : letterLabels(d))
                if ((*label)["opacity"].get<double>() > 0) shown += (*label)["text"].get<std::string>();
            if (shown == letters(l) && !whole) whole = t;
        }
        ASSERT_TRUE(whole) << "the line was never shown whole";
        ASSERT_TRUE(gone) << "auto-read never passed the line";
        EXPECT_GE(*whole, typing - kAutoStep) << "typed, not shown at once";
        EXPECT_GE(*gone - *whole, delay - 2 * kAutoStep) << "the whole line stays for the auto-read delay";
        EXPECT_LE(*gone, typing + delay + 3 * kAutoStep);
    }
}

}  // namespace
