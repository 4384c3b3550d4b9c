// The story played from the title on the packed game by the real player, headless in fixed steps:
// one play-through in skip mode with dumps where the staging shows (the box swap, the petal shower
// read at reading speed, the returns of the handle and the music after every clear, the circle, the
// white fade, the ending and the title after it), and quick saves taken where the story sleeps or
// waits, loaded in a second run.
#include <cmath>
#include <set>

#include "StoryRun.h"

namespace {

using namespace storyrun;

double number(const json& j) { return j.is_number() ? j.get<double>() : NAN; }

// The returns of the handle after a clear, and the music then: the file (empty for none) and
// whether it has played long enough to stand at the reader's volume.
struct AfterClear {
    int opened;  // the instruction of "열기.hbx"
    const char* music;
};
const AfterClear kClears[] = {
    {103, "nine-tailed girl.mp3"}, {139, "nine-tailed girl.mp3"}, {379, ""},  {800, ""},
    {831, ""},  {870, "Rabbit's Christmas.mp3"},  {1358, "빗방울협주곡.mp3"}, {1450, "빗방울협주곡.mp3"}, {1514, "빗방울협주곡.mp3"},
    {1532, "빗방울협주곡.mp3"}, {1562, ""}, {1703, ""}, {1748, "Rain (Music Box Edit).mp3"},
};
constexpr double kBgm = 0.5;  // the reader's music volume in the play-through

class StoryPlay : public StoryRun {
protected:
    static void SetUpTestSuite() {
        StoryRun::SetUpTestSuite();
        if (HasFatalFailure()) return;
        Script s;
        s.start().skip();
        s.at(36).dump(0.15, "box-early").dump(0.45, "box-made").dump(0.75, "box-open");
        // The shower at reading speed: skip mode ends before it and comes back after the purge.
        s.at(95).endSkip();
        for (int i = 0; i < 40; ++i) {
            s.dump(0.5 * i, "petals" + std::to_string(i));
            if (i % 5 == 4) s.tap(0.5 * i + 0.25);  // a line every 2.5 s
        }
        s.at(102).dump(0, "purged");
        s.at(103).dump(0.1, "after103");
        s.after(2, {{"tap", {1237, 611}}}).after(4, {{"tap", {1198, 413}}});
        // Gates in the story's order, the returns after clears among them.
        auto clearsUpTo = [&, next = size_t{1}](int last) mutable {
            for (; next < std::size(kClears) && kClears[next].opened < last; ++next)
                s.at(kClears[next].opened + 1).dump(0.1, "after" + std::to_string(kClears[next].opened));
        };
        clearsUpTo(1257);
        s.at(1257);
        for (int i = 0; i < 24; ++i) s.dump(0.25 * i, "circle" + std::to_string(i));
        s.at(1302).dump(0, "circle-stopped");
        s.at(1304).dump(0, "circle-gone");
        clearsUpTo(1664);
        s.at(1664);  // a talk line: 1665 and 1666 go on at once, so the fade is seen from 1667
        s.at(1667);
        for (double dt : {0.05, 1.5, 2.5, 3.1, 4.9, 5.5, 6.2}) s.dump(dt, "white" + std::to_string(static_cast<int>(dt * 10)));
        clearsUpTo(1759);
        s.at(1759).dump(0.1, "orb").dump(1.9, "orb-late");
        s.at(1761).dump(0, "orb-gone");
        s.at(1768).dump(0.05, "credits").dump(1.5, "credits-music").dump(134.5, "credits-end");
        s.at(1769).dump(0.05, "video-gone");
        s.at(1771).dump(20, "title-again");
        s.after(22, {{"tap", {270, 617}}});  // a new game from the title shown again
        s.after(40, {{"dump", s.file("new-game")}});
        storedSettings("story");
        run_ = new Run(play("story", s, 1100));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
        StoryRun::TearDownTestSuite();
    }
    const Run& run() const { return *run_; }
    void SetUp() override {
        ASSERT_TRUE(run_ && run_->end.status == 0) << (run_ ? run_->end.out : "no run");
    }

    static inline Run* run_ = nullptr;
};

TEST_F(StoryPlay, TheFirstLinesAreThePlayersAndATypeChangeSwapsTheBoxBeforeTheWindow) {
    const json& first = run()["at36"];
    ASSERT_TRUE(first.is_object()) << run().end.out;
    EXPECT_EQ(variable(first, "$main"), 0);
    EXPECT_EQ(variable(first, "챕터제목"), "본편");
    ASSERT_NE(node(first, "open"), nullptr);

    // 36 changes the type: the old box goes, the new one is made 0.3 s later, the window 0.3 s after.
    const json* early = node(run()["box-early"], "textbox");
    EXPECT_TRUE(early == nullptr || (*early)["picture"] == "textbox/textbox1.png");
    EXPECT_FALSE(waitsForTap(run()["box-early"]));
    const json* made = node(run()["box-made"], "textbox");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((*made)["picture"], "textbox/textbox2.png");
    // Still in the rebuild 0.45 s in; skip mode shows and passes the line once the window opens.
    EXPECT_EQ(storyAt(run()["box-made"]), 36);
    EXPECT_EQ(storyInnermost(run()["box-made"]).first, "대기");
    EXPECT_GT(storyAt(run()["box-open"]), 36);
}

TEST_F(StoryPlay, EveryPetalGoesWhenItsFallIsOverAndThePurgeLeavesNone) {
    std::map<std::string, std::pair<double, double>> seen;  // id: first and last time on screen
    double lastDump = 0;
    for (int i = 0; i < 40; ++i) {
        const json& d = run()["petals" + std::to_string(i)];
        if (!d.is_object()) continue;
        lastDump = number(d["time"]);
        for (const auto& n : d["nodes"]) {
            const std::string id = n["id"];
            if (id.rfind("꽃", 0) != 0) continue;
            auto [it, fresh] = seen.try_emplace(id, lastDump, lastDump);
            if (!fresh) it->second.second = lastDump;
        }
    }
    ASSERT_GE(seen.size(), 10u) << "the timer makes a petal every 0.5 s";
    const double purgedAt = number(run()["purged"]["time"]);
    int landed = 0;
    for (const auto& [id, span] : seen) {
        // A fall lasts 4 to 9 s; dumps come every 0.5 s.
        EXPECT_LE(span.second - span.first, 9.5) << id;
        if (span.second + 0.5 < purgedAt && span.second + 0.5 <= lastDump) ++landed;
    }
    EXPECT_GT(landed, 0) << "petals that landed before the purge are gone";
    for (const auto& n : run()["after103"]["nodes"]) EXPECT_NE(n["id"].get<std::string>().rfind("꽃", 0), 0u) << n.dump();
    EXPECT_FALSE(hasTimer(run()["purged"], "꽃잎"));
}

TEST_F(StoryPlay, AfterEveryClearTheHandleIsBackAndTheMusicIsTheStagingsOwn) {
    for (const auto& c : kClears) {
        SCOPED_TRACE("열기 at " + std::to_string(c.opened));
        const json& d = run()["after" + std::to_string(c.opened)];
        ASSERT_TRUE(d.is_object());
        const json* open = node(d, "open");
        ASSERT_NE(open, nullptr);
        // Skip mode is on from 103: the handle's place holds the skip-end button.
        EXPECT_EQ((*open)["picture"], c.opened == 103 ? "ui/open.png" : "skip/skipend.png");
        if (!*c.music) {
            EXPECT_TRUE(d["music"].is_null()) << d["music"].dump();
            continue;
        }
        ASSERT_TRUE(d["music"].is_object());
        EXPECT_EQ(d["music"]["file"], c.music);
        // At the reader's volume, but for the music that the clear at 870 starts and fades in over 1 s.
        if (c.opened != 870) {
            EXPECT_NEAR(number(d["music"]["level"]), kBgm, 0.01);
        }
    }
}

TEST_F(StoryPlay, TheCircleGrowsOnceAtTheFirstTickAndGoesWithItsTimer) {
    std::vector<std::pair<double, double>> scales;  // seconds after 1257, scale
    const double from = number(run()["at1257"]["time"]);
    for (int i = 0; i < 24; ++i) {
        const json& d = run()["circle" + std::to_string(i)];
        const json* c = drawn(d, "circle");
        ASSERT_NE(c, nullptr) << i;
        EXPECT_TRUE(hasTimer(d, "circletimer"));
        scales.emplace_back(number(d["time"]) - from, number((*c)["scale"][0]));
        EXPECT_EQ((*c)["scale"][0], (*c)["scale"][1]);
    }
    for (const auto& [t, scale] : scales) {
        // Nothing before the first tick, growing over 1.2 s (sine-out), then full size through later ticks.
        if (t < 2) {
            EXPECT_EQ(scale, 0) << t;
        } else if (t > 2.1 && t < 3.1) {
            EXPECT_GT(scale, 0) << t;
        } else if (t > 3.3) {
            EXPECT_NEAR(scale, 1, 1e-6) << t;
        }
    }
    EXPECT_FALSE(hasTimer(run()["circle-stopped"], "circletimer"));
    EXPECT_EQ(node(run()["circle-gone"], "circle"), nullptr);
}

TEST_F(StoryPlay, TheWhiteFadesInOverFiveSecondsTheMusicStopsAndTheRainFollows) {
    auto shown = [&](const char* name) {
        const json* m = drawn(run()[name], "mask");
        return m ? number((*m)["opacity"]) : NAN;
    };
    EXPECT_LT(shown("white0"), 60);
    EXPECT_GT(shown("white25"), 60);
    EXPECT_LT(shown("white25"), 240);
    EXPECT_EQ(shown("white55"), 255);
    // The music fades out over 3 s; its record goes at once.
    EXPECT_TRUE(run()["white0"]["music"].is_null());
    const json& before = run()["at1664"];
    ASSERT_TRUE(before["music"].is_object());
    EXPECT_EQ(before["music"]["file"], "빗방울협주곡.mp3");
    // The rain comes after the 6 s wait, not before.
    auto rain = [&](const char* name) {
        for (const auto& s : run()[name]["sounds"])
            if (s["file"] == "Rain-in-the-city.mp3") return true;
        return false;
    };
    EXPECT_FALSE(rain("white55"));
    EXPECT_TRUE(rain("white62"));
    EXPECT_EQ(storyAt(run()["white49"]), 1667);
    EXPECT_NEAR(number(run()["at1667"]["time"]) - number(run()["at1664"]["time"]), 0, 1) << "the fade starts at 1665";
}

TEST_F(StoryPlay, TheEndingShowsTheOrbPlaysTheCreditsAtTheReadersVolumeAndReturnsToTheTitle) {
    const json* orb = node(run()["orb"], "BG");
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ((*orb)["picture"], "bg/effect/Orb2018.png");
    EXPECT_NE(node(run()["orb-late"], "BG"), nullptr);
    EXPECT_NEAR(number(run()["orb-gone"]["time"]) - number(run()["at1759"]["time"]), 2, 0.05);

    const json& credits = run()["credits"];
    const json* video = node(credits, "ed");
    ASSERT_NE(video, nullptr) << credits["nodes"].dump();
    EXPECT_EQ(variable(credits, "$gameend"), 1);
    ASSERT_TRUE(run()["credits-music"]["music"].is_object());
    EXPECT_EQ(run()["credits-music"]["music"]["file"], "ed.mp3");
    EXPECT_NEAR(number(run()["credits-music"]["music"]["level"]), kBgm, 0.01) << "the credits follow the reader's volume";
    EXPECT_NE(node(run()["credits-end"], "ed"), nullptr);
    EXPECT_EQ(node(run()["video-gone"], "ed"), nullptr);
    EXPECT_NEAR(number(run()["at1769"]["time"]) - number(run()["at1768"]["time"]), 135, 0.05);
    EXPECT_NEAR(number(run()["at1771"]["time"]) - number(run()["at1769"]["time"]), 4, 0.05);

    // The title again, first-run defaults untouched, with the gallery button live.
    const json& title = run()["title-again"];
    EXPECT_EQ(variable(title, "$bgm"), kBgm);
    EXPECT_EQ(variable(title, "$main"), 1);
    const json* gallery = node(title, "mainbtn3");
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ((*gallery)["picture"], "startimage/btn5.png");
    json stored = json::parse(screentest::readFile(fs::path(writable("story")) / "UserDefault.data"), nullptr, false);
    EXPECT_EQ(stored["$gameend"], 1);

    // A new game from there starts the story at its first instruction again.
    const json& again = run()["new-game"];
    int story = storyAt(again);
    EXPECT_GE(story, 1);
    EXPECT_LT(story, 200) << again["threads"].dump();
}

// A quick save taken while the story sleeps or waits, then the drawer's quick load in a later start
// of the player: the story goes on by itself from where it slept, or waits for the tap it waited for.
class StorySaves : public StoryRun {
protected:
    // The story thread's frames in the quick-save slot: {macro, instruction}, outermost first.
    static std::vector<std::pair<std::string, int>> savedStory(const std::string& writableName) {
        json loops = json::parse(screentest::readFile(fs::path(writable(writableName)) / "save/100000/loops"), nullptr, false);
        for (const auto& t : loops) {
            std::vector<std::pair<std::string, int>> frames;
            bool story = false;
            for (const auto& f : t["frames"]) {
                frames.emplace_back(f["macro"], f["index"]);
                story = story || f["macro"] == kStory;
            }
            if (story) return frames;
        }
        return {};
    }
    // The quick load from the title of a new start; dumps at the given game times.
    static Run load(const std::string& name, const std::string& writableName, const std::vector<double>& dumps,
                    double seconds, const std::vector<double>& taps = {}) {
        Script s;
        s.add(17, {{"tap", {1237, 611}}}).add(19, {{"tap", {1198, 563}}});
        std::vector<std::pair<double, json>> lines;
        for (double t : dumps) lines.push_back({t, {{"dump", Script::file("load" + std::to_string(static_cast<int>(t * 10)))}}});
        for (double t : taps) lines.push_back({t, {{"tap", {640, 300}}}});
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [t, l] : lines) s.add(t, l);
        return play(name, s, seconds, writableName);
    }
};

TEST_F(StorySaves, ASaveDuringTheRebuildAt300GoesOnToTheLineByItself) {
    Script s;
    s.start().skip();
    s.at(300).pinchSave(0).dump(0.6, "saved");
    Run made = play("save300", s, 140);
    ASSERT_EQ(made.end.status, 0) << made.end.out;
    auto frames = savedStory("save300");
    ASSERT_GE(frames.size(), 2u) << made.end.out;
    EXPECT_EQ(frames[frames.size() - 3], (std::pair<std::string, int>{kStory, 300}));
    EXPECT_EQ(frames.back().first, "대기") << "saved in the talk macro's rebuild";

    Run loaded = load("load300", "save300", {23, 26}, 27);
    ASSERT_EQ(loaded.end.status, 0) << loaded.end.out;
    EXPECT_EQ(storyAt(loaded["load230"]), 300) << loaded.end.out;
    EXPECT_TRUE(waitsForTap(loaded["load260"])) << loaded["load260"]["threads"].dump();
    EXPECT_EQ(storyAt(loaded["load260"]), 300);
    EXPECT_EQ(variable(loaded["load260"], "토크.대사"), variable(made["at300"], "토크.대사"));
}

// The two lines written straight into the window wait for their tap in the body itself: the frame
// stands past the "클릭" markup, at the "대사창사라짐" that the tap lets run.
TEST_F(StorySaves, ASaveWhileADirectLineWaitsResumesWaitingForItsTap) {
    struct Line {
        int before, click;
    };
    for (const Line l : {Line{646, 655}, Line{660, 669}}) {
        SCOPED_TRACE(l.click);
        const int waiting = l.click + 1;
        const std::string name = "direct" + std::to_string(l.click);
        Script s;
        s.start().skip();
        s.at(l.before).endSkip().tap(1.5);
        s.at(l.click).pinchSave(1.5).dump(2.5, "waiting").dump(3.4, "still").tap(3.5).dump(4.5, "tapped");
        Run made = play(name, s, 300);
        ASSERT_EQ(made.end.status, 0) << made.end.out;
        EXPECT_EQ(storyAt(made["waiting"]), waiting);
        EXPECT_EQ(storyAt(made["still"]), waiting) << "no tap, no advance";
        EXPECT_GT(storyAt(made["tapped"]), waiting) << "a tap on the finished line goes on";
        auto frames = savedStory(name);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), (std::pair<std::string, int>{kStory, waiting}));

        Run loaded = load(name + "-load", name, {24, 25.9, 27}, 28, {26});
        ASSERT_EQ(loaded.end.status, 0) << loaded.end.out;
        EXPECT_EQ(storyAt(loaded["load240"]), waiting) << loaded.end.out;
        EXPECT_EQ(storyAt(loaded["load259"]), waiting);
        EXPECT_GT(storyAt(loaded["load270"]), waiting) << loaded["load270"]["threads"].dump();
    }
}

// From a transition to the "열기.hbx" after it there is no handle: the quick-save gesture saves.
TEST_F(StorySaves, ASaveInTheWaitAfterATransitionGoesOnAndBringsTheHandleBack) {
    Script s;
    s.start().skip();
    s.at(796).pinchSave(1).dump(1.5, "saved");
    Run made = play("save796", s, 300);
    ASSERT_EQ(made.end.status, 0) << made.end.out;
    EXPECT_EQ(node(made["saved"], "open"), nullptr);
    auto frames = savedStory("save796");
    ASSERT_GE(frames.size(), 2u) << made.end.out;
    EXPECT_EQ(frames[frames.size() - 2], (std::pair<std::string, int>{kStory, 796}));
    EXPECT_EQ(frames.back().first, "대기");

    // The load lands at about 22.5 s with less than 2 s of the wait left, then 3 s more before the handle.
    Run loaded = load("load796", "save796", {23.5, 26, 30}, 31);
    ASSERT_EQ(loaded.end.status, 0) << loaded.end.out;
    EXPECT_EQ(storyAt(loaded["load235"]), 796) << loaded.end.out;
    EXPECT_EQ(storyAt(loaded["load260"]), 799) << "the wait went on by itself";
    for (const char* d : {"load235", "load260"}) EXPECT_EQ(node(loaded[d], "open"), nullptr) << d;
    EXPECT_GE(storyAt(loaded["load300"]), 803) << loaded["load300"]["threads"].dump();
    EXPECT_NE(node(loaded["load300"], "open"), nullptr) << "the handle is back after its 열기.hbx";
}

TEST_F(StorySaves, SavesDuringTheWhiteFadesWaitAndTheCreditsGoOnAfterTheLoad) {
    Script s;
    s.start().skip();
    s.at(1667).pinchSave(1).dump(1.5, "white");
    Run white = play("save1667", s, 700);
    ASSERT_EQ(white.end.status, 0) << white.end.out;
    ASSERT_FALSE(savedStory("save1667").empty());
    EXPECT_EQ(savedStory("save1667").back().first, "대기");
    Run whiteLoaded = load("load1667", "save1667", {23, 28}, 29);
    EXPECT_EQ(storyAt(whiteLoaded["load230"]), 1667) << whiteLoaded.end.out;
    EXPECT_GE(storyAt(whiteLoaded["load280"]), 1669) << whiteLoaded["load280"]["threads"].dump();

    Script c;
    c.start().skip();
    c.at(1768).pinchSave(10).dump(10.5, "credits");
    Run credits = play("save1768", c, 800);
    ASSERT_EQ(credits.end.status, 0) << credits.end.out;
    EXPECT_EQ(savedStory("save1768").back().first, "대기");
    // 125 s of the wait are left at the load, then 4 s, then the title's 14 s of logos.
    Run creditsLoaded = load("load1768", "save1768", {23, 140, 170}, 171);
    EXPECT_EQ(storyAt(creditsLoaded["load230"]), 1768) << creditsLoaded.end.out;
    EXPECT_NE(node(creditsLoaded["load230"], "ed"), nullptr) << "the video comes back with the load";
    EXPECT_EQ(storyAt(creditsLoaded["load1400"]), 1768);
    const json& title = creditsLoaded["load1700"];
    EXPECT_EQ(storyAt(title), 1771);
    const json* gallery = node(title, "mainbtn3");
    ASSERT_NE(gallery, nullptr) << title["nodes"].dump();
    EXPECT_EQ((*gallery)["picture"], "startimage/btn5.png");
}

}  // namespace
