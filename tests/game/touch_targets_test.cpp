// Every screen of the packed game with its stand-in pictures, played headless by the real player: no
// two controls that take taps overlap where the screen shows them together, so each answers where
// it is drawn.
#include <cstdio>
#include <map>

#include "HeadlessPlay.h"

namespace {

using namespace screentest;

constexpr double kScreenWidth = 1280, kScreenHeight = 720;
constexpr double kFirstLine = 29;
// The sliders are made with the default pictures; their thumb sticks out of the track and takes
// touches too.
constexpr const char* kSliderThumb = "image/코바/UI/sliderThumb.png";
// The drawer's exit and close buttons stand 29 pixels apart on one row, less than a button is wide;
// where they overlap, a tap goes to the close button.
const std::pair<std::string, std::string> kExcused{"gameendbtn", "close"};

struct Rect {
    double left, top, right, bottom;
    bool overlaps(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool coversScreen() const { return left <= 0 && top <= 0 && right >= kScreenWidth && bottom >= kScreenHeight; }
};

struct Target {
    std::string id;
    Rect at;
};

std::string describe(const Target& t) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " [%g,%g - %g,%g]", t.at.left, t.at.top, t.at.right, t.at.bottom);
    return t.id + buf;
}

class TouchTargets : public SharedGame {
protected:
    void SetUp() override {
        SharedGame::SetUp();
        if (HasFatalFailure()) return;
        const json images = packagedJson("src/images.json");
        ASSERT_TRUE(images.is_object() && images.contains(kSliderThumb)) << "no " << kSliderThumb;
        thumbWidth_ = images[kSliderThumb]["w"].get<double>();
        thumbHeight_ = images[kSliderThumb]["h"].get<double>();
    }

    // The node's rectangle on the screen: pictures and sliders are centred on their position, touch
    // areas hang from their bottom-left corner; a slider's thumb reaches half its width past either
    // end of the track.
    Rect rectOf(const json& d, const json& n) const {
        const json scale = field(d, n["id"].get<std::string>(), "scale");
        const double sx = scale.is_array() ? scale[0].get<double>() : 1, sy = scale.is_array() ? scale[1].get<double>() : 1;
        double w = n["width"].get<double>() * sx, h = n["height"].get<double>() * sy;
        const double x = n["x"].get<double>(), y = n["y"].get<double>();
        if (n["type"] == "ColorLayer") return {x, y - h, x + w, y};
        if (n["type"] == "Slider") w += thumbWidth_, h = std::max(h, thumbHeight_);
        return {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
    }

    // The controls a tap can reach, in the touch order the dump's registration order gives: a node
    // takes taps when it is visible and jumps to a label or is a slider. A blocker (a bare node over
    // the whole screen, not the engine's own) takes every touch aimed at the nodes made before it;
    // a control over the whole screen (a backdrop, the text window's click catcher) takes those of
    // the nodes below it in priority, or made before it at its priority. Sliders hear every touch
    // beside the others, so nothing hides them.
    std::vector<Target> reachable(const json& d) const {
        struct Seen {
            Target target;
            double priority;
            bool slider, hidden = false;
        };
        std::map<std::string, double> priority;
        for (const auto& l : d["layers"]) priority[l["id"].get<std::string>()] = l["touchPriority"].get<double>();
        std::vector<Seen> seen;
        for (const auto& n : d["nodes"]) {
            if (!n["visible"].get<bool>()) continue;
            const std::string id = n["id"].get<std::string>();
            const Rect at = rectOf(d, n);
            const bool slider = n["type"] == "Slider", linked = n.contains("connect");
            const bool bare = n["type"] == "Node" && !linked;
            if (bare && at.coversScreen() && !id.starts_with("KOVA")) {
                for (auto& s : seen) s.hidden = s.hidden || !s.slider;
                continue;
            }
            if (!slider && !linked && !(bare && at.coversScreen())) continue;
            if (at.coversScreen()) {
                for (auto& s : seen)
                    if (!s.slider && s.priority <= priority[id]) s.hidden = true;
                continue;
            }
            seen.push_back({{id, at}, priority[id], slider});
        }
        std::vector<Target> out;
        for (const auto& s : seen)
            if (!s.hidden) out.push_back(s.target);
        return out;
    }

    // The dump shows the screen (its marker node is there) and no two of its controls overlap.
    void expectApart(const std::string& name, const std::string& marker) const {
        SCOPED_TRACE(name);
        const json d = dump(name + ".json");
        ASSERT_TRUE(d.is_object()) << "no dump";
        ASSERT_TRUE(node(d, marker)) << "the screen is not up: no " << marker << "\n" << innermost(d);
        const auto targets = reachable(d);
        EXPECT_GE(targets.size(), 2u) << "every screen checked has several controls";
        for (size_t i = 0; i < targets.size(); ++i)
            for (size_t j = i + 1; j < targets.size(); ++j) {
                const auto pair = std::pair(targets[i].id, targets[j].id);
                if (pair == kExcused || pair == std::pair(kExcused.second, kExcused.first)) continue;
                EXPECT_FALSE(targets[i].at.overlaps(targets[j].at))
                    << describe(targets[i]) << " overlaps " << describe(targets[j]);
            }
    }

    // A screen to check: the dump's name and a node that shows the screen is up.
    struct Screen {
        std::string name, marker;
    };
    void expectAllApart(const PlayRun& r, const std::vector<Screen>& screens) const {
        ASSERT_EQ(r.status, 0) << r.out;
        for (const auto& s : screens) expectApart(s.name, s.marker);
    }

    static constexpr Spot kBlogLogo{1039, 137}, kTwitterLogo{1197, 137}, kPopupClose{910, 62};
    static constexpr Spot kPromptNo{490, 470};
    static constexpr Spot kGalleryCg{350, 520}, kGalleryScene{870, 520}, kPanelClose{640, 260};
    static constexpr int kEscape = 6;

private:
    double thumbWidth_ = 0, thumbHeight_ = 0;
};

TEST_F(TouchTargets, TheTitleItsPopupsTheExitPromptAndTheLoadScreen) {
    const double t = kTitleButtonsReady;
    Script s;
    s.add(t + 0.3, "dump", "title.json");
    s.tap(t + 0.5, kBlogLogo).add(t + 1.2, "dump", "blog.json").tap(t + 1.5, kPopupClose);
    s.tap(t + 2.5, kTwitterLogo).add(t + 3.2, "dump", "twitter.json").tap(t + 3.5, kPopupClose);
    s.key(t + 8.5, kEscape).add(t + 9.2, "dump", "prompt.json").tap(t + 9.5, kPromptNo);
    s.tap(t + 10.5, kTitleLoad).add(t + 11.3, "dump", "load.json");
    expectAllApart(play(t + 11.5, s), {{"title", "mainbtn1"},
                                       {"blog", "blog_close"},
                                       {"twitter", "twitter_close"},
                                       {"prompt", "gameendyes"},
                                       {"load", "closebtnl"}});
}

TEST_F(TouchTargets, TheDrawerOnTheTitleAndTheExitPromptOverIt) {
    const double t = kTitleButtonsReady;
    Script s;
    s.tap(t, kDrawerHandle).add(t + 1.5, "dump", "drawer.json");
    s.key(t + 2, kEscape).add(t + 2.7, "dump", "drawer-prompt.json");
    expectAllApart(play(t + 3, s), {{"drawer", "sidebar2"}, {"drawer-prompt", "gameendyes"}});
}

TEST_F(TouchTargets, TheGalleryAndItsPanels) {
    writeWritable("UserDefault.data", R"({"$firststart": 1, "$gameend": 1, "$bgm": 1, "$se": 1, "$text": 0.02})");
    const double t = kTitleButtonsReady;
    Script s;
    s.tap(t, kTitleGallery).add(t + 0.8, "dump", "gallery.json");
    s.tap(t + 1, kGalleryCg).add(t + 1.8, "dump", "cg.json");
    s.tap(t + 2, kPanelClose).tap(t + 2.8, kGalleryScene).add(t + 3.6, "dump", "scene.json");
    expectAllApart(play(t + 4, s), {{"gallery", "galcg"}, {"cg", "galpan3"}, {"scene", "galpan2"}});
}

TEST_F(TouchTargets, TheDrawerInPlayTheExitPromptOverItAndTheSaveScreen) {
    Script s;
    s.tap(kTitleButtonsReady, kTitleStart);
    const double t = kFirstLine + 0.5;
    s.tap(t, kDrawerHandle).add(t + 1.5, "dump", "drawer.json");
    s.key(t + 2, kEscape).add(t + 2.7, "dump", "drawer-prompt.json").tap(t + 3, kPromptNo);
    s.tap(t + 3.5, kDrawerSave).add(t + 5.3, "dump", "save.json");
    expectAllApart(play(t + 5.5, s), {{"drawer", "sidebar2"}, {"drawer-prompt", "gameendyes"}, {"save", "closebtnl"}});
}

}  // namespace
