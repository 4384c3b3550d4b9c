// The middle of the story played from the title by the real player, headless in fixed steps and in
// skip mode but where the reader lingers: the frame-animated overlays step through their pictures
// until they are stopped, each transition starts from the screen as it stood and ends on its target
// with the handle gone, and the music starts and stops where the staging says.
#include <algorithm>
#include <cmath>

#include "StoryRun.h"

namespace {

using namespace storyrun;

constexpr double kBgm = 0.5;
constexpr double kStep = 0.05;  // between the dumps of an overlay
constexpr int kOverlayDumps = 26;

// A frame-animated overlay: the reader stops skipping on the line after it and lingers there.
struct Overlay {
    int made;  // the instruction of its first picture; the animation starts at the next
    const char* node;
    int y;     // where the overlay stands: its pictures fill the screen's width and height
    std::array<int, 3> tint;
    const char* pictures[3];
};
const Overlay kOverlays[] = {
    {413, "mask", 300, {255, 0, 0}, {"bg/effect/nemo1.png", "bg/effect/nemo2.png", "bg/effect/nemo3.png"}},
    {982, "mask1", 360, {255, 255, 255}, {"bg/effect/nemos1.png", "bg/effect/nemos2.png", "bg/effect/nemos3.png"}},
};

// A transition: the screen it starts from, shown by a picture at its centre, and its target.
struct Wipe {
    int at;
    const char* node;  // the node that holds the transition
    const char* from;
    const char* to;
    double ended;  // seconds after the transition when it is over and its wait not yet
};
const Wipe kWipes[] = {
    {795, "BG1", "bg/img3.jpg", "bg/mask.png", 2.0},
    {828, "mask", "bg/img1.jpg", "bg/mask.png", 2.5},
    {867, "BG", "bg/img2.jpg", "bg/img5.jpg", 1.8},
};

// Where the music changes: the instruction after the change, and the music then (empty for none).
struct Music {
    int after;
    const char* file;
};
const Music kMusic[] = {{467, "Small happiness.mp3"}, {792, ""},  {872, "Rabbit's Christmas.mp3"}, {904, ""},
                        {915, "Small happiness.mp3"}, {1103, ""}, {1112, "빗방울협주곡.mp3"}};

class StoryMiddle : public StoryRun {
protected:
    static void SetUpTestSuite() {
        StoryRun::SetUpTestSuite();
        if (HasFatalFailure()) return;
        const std::string shots = runFolder("middle");
        Script s;
        s.start().skip();
        size_t music = 0;
        auto musicUpTo = [&](int last) {
            // A music started has faded in to the reader's volume 1.3 s on; one stopped is gone at once.
            for (; music < std::size(kMusic) && kMusic[music].after < last; ++music)
                s.at(kMusic[music].after).dump(*kMusic[music].file ? 1.3 : 0.1, "music" + std::to_string(kMusic[music].after));
        };
        auto overlay = [&](const Overlay& o) {
            s.at(o.made).endSkip();
            for (int i = 0; i < kOverlayDumps; ++i) {
                const std::string name = "overlay" + std::to_string(o.made) + "-" + std::to_string(i);
                s.after(kStep * (i + 1), {{"screenshot", shots + "/" + name + ".png"}}).dump(kStep * (i + 1), name);
            }
            s.after(kStep * kOverlayDumps + 0.5, {{"tap", {1237, 611}}}).after(kStep * kOverlayDumps + 2.5, {{"tap", {1198, 413}}});
        };
        overlay(kOverlays[0]);
        for (const Wipe& w : kWipes) {
            musicUpTo(w.at);
            const std::string n = std::to_string(w.at);
            s.at(w.at + 1).after(0.05, {{"screenshot", shots + "/wipe" + n + "-start.png"}}).dump(0.05, "wipe" + n + "-start");
            s.after(w.ended, {{"screenshot", shots + "/wipe" + n + "-end.png"}}).dump(w.ended, "wipe" + n + "-end");
        }
        musicUpTo(kOverlays[1].made);
        overlay(kOverlays[1]);
        musicUpTo(1116);
        s.at(1116).dump(0, "at-end");
        storedSettings("middle");
        run_ = new Run(play("middle", s, 700));
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
        StoryRun::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(run_ && run_->end.status == 0) << (run_ ? run_->end.out : "no run");
        ASSERT_TRUE(run_->has("at-end")) << "the story did not reach 1116\n" << run_->end.out;
    }
    const Run& run() const { return *run_; }
    static std::string shot(const std::string& name) { return runFolder("middle") + "/" + name + ".png"; }
    // A pixel above the text box, of a screenshot or of a picture that fills the screen.
    static std::array<int, 3> sample(const std::string& file) {
        auto image = readImage(file);
        if (!image || image->width != 1280 || image->height != 720) return {-1, -1, -1};
        const uint8_t* p = image->at(640, 300);
        return {p[0], p[1], p[2]};
    }
    static std::array<int, 3> pictureSample(const std::string& picture) {
        return sample(folder_->path("placeholders") + "/image/" + picture);
    }
    static inline Run* run_ = nullptr;
};

bool near(std::array<int, 3> a, std::array<int, 3> b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 6) return false;
    return true;
}

std::string text(std::array<int, 3> c) { return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]); }

// Which of the overlay's pictures the screenshot shows: the one its middle (each of the pictures'
// placeholders has a colour of its own) matches best, tinted as the overlay is; -1 when none
// clearly does.
int pictureShown(const engine::Image& shot, const std::vector<engine::Image>& pictures, const Overlay& o) {
    std::vector<double> distance;
    for (const auto& picture : pictures) {
        double sum = 0;
        for (int y = 300; y < 420; y += 2)
            for (int x = 300; x < 980; x += 2)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(shot.at(x, y - 360 + o.y)[c] - picture.at(x, y)[c] * o.tint[c] / 255);
        distance.push_back(sum);
    }
    const auto best = std::min_element(distance.begin(), distance.end());
    for (auto d = distance.begin(); d != distance.end(); ++d)
        if (d != best && *d < 2 * *best) return -1;
    return static_cast<int>(best - distance.begin());
}

TEST_F(StoryMiddle, TheFrameAnimatedOverlaysStepThroughTheirPicturesUntilStopped) {
    for (const Overlay& o : kOverlays) {
        SCOPED_TRACE(o.node);
        std::vector<engine::Image> pictures;
        for (const char* p : o.pictures) {
            auto image = readImage(folder_->path("placeholders") + "/image/" + p);
            ASSERT_TRUE(image && image->width == 1280 && image->height == 720) << p;
            pictures.push_back(std::move(*image));
        }
        std::vector<std::pair<double, int>> changes;  // time of the screenshot, keyframe picture shown
        for (int i = 0; i < kOverlayDumps; ++i) {
            const std::string name = "overlay" + std::to_string(o.made) + "-" + std::to_string(i);
            const json& d = run()[name];
            ASSERT_NE(node(d, o.node), nullptr) << "the overlay stands while the reader lingers, " << kStep * (i + 1) << " s in";
            EXPECT_LT(storyAt(d), o.made + 12) << "the reader lingers";
            auto screen = readImage(shot(name));
            ASSERT_TRUE(screen);
            const int shown = pictureShown(*screen, pictures, o);
            ASSERT_NE(shown, -1) << kStep * (i + 1) << " s in";
            if (changes.empty() || changes.back().second != shown) changes.emplace_back(kStep * (i + 1), shown);
        }
        ASSERT_GE(changes.size(), 4u) << "a pass and the start of the next";
        // The first picture, then the second and the third, a keyframe every 0.1 s ...
        EXPECT_EQ(changes[0].second, 0);
        EXPECT_EQ(changes[1].second, 1);
        EXPECT_EQ(changes[2].second, 2);
        EXPECT_NEAR(changes[2].first - changes[1].first, 0.1, kStep + 1e-9);
        // ... and again from the start, pass after pass, as long as the reader stays.
        EXPECT_NE(changes[3].second, 2);
        int seconds = 0;
        for (const auto& c : changes) seconds += c.second == 1;
        EXPECT_GE(seconds, 2);
    }
    // Stopped and gone with the lines after them.
    EXPECT_EQ(node(run()["music467"], "mask"), nullptr);
    EXPECT_EQ(node(run()["at-end"], "mask1"), nullptr);
}

TEST_F(StoryMiddle, ATransitionStartsFromTheScreenAsItStoodAndEndsOnItsTargetWithoutTheHandle) {
    for (const Wipe& w : kWipes) {
        const std::string n = std::to_string(w.at);
        SCOPED_TRACE(n);
        const json& start = run()["wipe" + n + "-start"];
        const json& end = run()["wipe" + n + "-end"];
        ASSERT_TRUE(start.is_object() && end.is_object());
        EXPECT_EQ(storyAt(start), w.at + 1) << "the story goes on at the first frame and sleeps";
        EXPECT_EQ(storyAt(end), w.at + 1);
        for (const json* d : {&start, &end}) {
            EXPECT_NE(node(*d, w.node), nullptr);
            for (const char* gone : {"textbox", "open"}) EXPECT_EQ(node(*d, gone), nullptr) << gone;
        }
        const auto first = sample(shot("wipe" + n + "-start")), last = sample(shot("wipe" + n + "-end"));
        EXPECT_TRUE(near(first, pictureSample(w.from))) << text(first) << ": the capture of " << w.from;
        EXPECT_TRUE(near(last, pictureSample(w.to))) << text(last) << ": " << w.to;
    }
}

TEST_F(StoryMiddle, TheMusicStartsAndStopsWhereTheStagingSays) {
    for (const Music& m : kMusic) {
        SCOPED_TRACE(m.after);
        const json& d = run()["music" + std::to_string(m.after)];
        ASSERT_TRUE(d.is_object());
        if (!*m.file) {
            EXPECT_TRUE(d["music"].is_null()) << d["music"].dump();
            continue;
        }
        ASSERT_TRUE(d["music"].is_object());
        EXPECT_EQ(d["music"]["file"], m.file);
        EXPECT_EQ(d["music"]["loop"], true);
        EXPECT_NEAR(d["music"]["level"].get<double>(), kBgm, 0.01);
    }
}

}  // namespace
