#pragma once
// The real game packed once for a suite, and the real player run on it headless in fixed steps with
// an input script whose dumps the test reads back: the drawer menu on the title and in play.
#include <cmath>
#include <map>
#include <memory>

#include "GamePackage.h"

namespace screentest {

// Places on the 1280 x 720 design screen (the headless window has that size too).
struct Point {
    double x, y;
};
inline constexpr Point kHandle{1237, 611}, kStart{270, 617};
inline constexpr Point kSave{1198, 86}, kLoad{1198, 195}, kBacklog{1198, 304}, kSkip{1198, 413};
inline constexpr Point kQuickSave{1198, 502}, kQuickLoad{1198, 563}, kGameEnd{1169, 645}, kClose{1198, 645};
inline constexpr Point kHide{220, 370}, kSwitch{980, 400}, kAway{300, 300};
inline constexpr Point kShare[4] = {{648, 369}, {648, 459}, {648, 549}, {648, 639}};
inline constexpr Point kSpeed[5] = {{787, 590}, {839, 590}, {891, 590}, {943, 590}, {995, 590}};
inline constexpr Point kWindow[4] = {{990, 180}, {990, 300}, {990, 420}, {990, 540}};
inline constexpr Point kPromptNo{490, 470};

// Game time at which the title's menu and the drawer handle are up, and at which the story's first
// line stands typed and waits, after a tap on the start button at kStartAt.
inline constexpr double kTitleReady = 16.2, kStartAt = 14.5, kFirstLineWaits = 28;

// One play's input script; every dump is named and read back after the run.
class DrawerScript {
public:
    DrawerScript& tap(double t, Point p) { return add(t, "tap", json::array({p.x, p.y})); }
    DrawerScript& drag(double t, std::vector<Point> points) {
        json list = json::array();
        for (const auto& p : points) list.push_back(json::array({p.x, p.y}));
        return add(t, "drag", list);
    }
    DrawerScript& pinch(double t) {
        return add(t, "pinch", json::array({json::array({500, 360}), json::array({780, 360}), 0.5}));
    }
    DrawerScript& dump(double t, const std::string& name) {
        names_.push_back(name);
        return add(t, "dump", name);
    }
    // Start on the title, tap the start button, and the story's first line is waiting.
    DrawerScript& intoPlay() { return tap(kStartAt, kStart); }

    const std::vector<json>& lines() const { return lines_; }
    const std::vector<std::string>& dumps() const { return names_; }

private:
    DrawerScript& add(double t, const char* action, json value) {
        lines_.push_back({{"t", t}, {action, std::move(value)}});
        return *this;
    }
    std::vector<json> lines_;
    std::vector<std::string> names_;
};

// A dump read back, with the questions the drawer's tests ask of it.
struct State {
    json d;
    bool present() const { return d.is_object(); }
    double time() const { return d.value("time", -1.0); }
    const json* node(const std::string& id) const { return screentest::node(d, id); }
    bool has(const std::string& id) const { return node(id) != nullptr; }
    std::string picture(const std::string& id) const {
        const json* n = node(id);
        return n && (*n)["picture"].is_string() ? (*n)["picture"].get<std::string>() : "";
    }
    // The label a tap on the node jumps to, "" for none.
    std::string connect(const std::string& id) const {
        const json* n = node(id);
        return n && n->contains("connect") ? (*n)["connect"].get<std::string>() : "";
    }
    json variable(const std::string& name) const {
        return present() && d["variables"].contains(name) ? d["variables"][name] : json(nullptr);
    }
    bool timer(const std::string& id) const {
        if (!present()) return false;
        for (const auto& t : d["timers"])
            if (t["id"] == id) return true;
        return false;
    }
    // The instruction of the story scene that its thread stands at; 0 when it does not run.
    int storyAt() const {
        if (!present()) return 0;
        for (const auto& t : d["threads"])
            for (const auto& f : t["frames"])
                if (f["macro"] == "시나리오.hbx") return f["instruction"].get<int>();
        return 0;
    }
    // The letters the text window has typed of the line on screen.
    int letters() const {
        int n = 0;
        if (!present()) return 0;
        for (const auto& node : d["nodes"])
            if (node["type"] == "Label" && node["id"].get<std::string>().rfind("AUTO_", 0) == 0) ++n;
        return n;
    }
    bool threadRuns(const std::string& macro) const {
        if (!present()) return false;
        for (const auto& t : d["threads"])
            if (t["macro"] == macro) return true;
        return false;
    }
};

class DrawerPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = new testing_support::TempFolder();
        PlayRun made = spawnAndWait({KOVA_PLACEHOLDERS, (gameFolder() / "media.list").string(), shared_->path("media")},
                                    shared_->path("media.txt"));
        ASSERT_EQ(made.status, 0) << made.out;
        PlayRun packed = spawnAndWait({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", shared_->path("media"),
                                       gameFolder().string(), shared_->path("package")},
                                      shared_->path("pack.txt"));
        ASSERT_EQ(packed.status, 0) << packed.out;
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    std::string writable() const { return dir_.path("writable"); }
    fs::path slot(int number) const { return fs::path(writable()) / "save" / std::to_string(number); }
    json stored() const { return json::parse(readFile(fs::path(writable()) / "UserDefault.data"), nullptr, false); }

    // Plays until game time `seconds`; the dumps of the script are in states().
    PlayRun play(double seconds, const DrawerScript& script) {
        std::vector<std::string> args{KOVA_PLAYER, "--game", shared_->path("package"), "--writable", writable(),
                                      "--headless", "--fixed-step", "--no-draw", "--time", std::to_string(seconds)};
        std::string text;
        for (json line : script.lines()) {
            if (line.contains("dump")) line["dump"] = dir_.path("dump-" + line["dump"].get<std::string>() + ".json");
            text += line.dump() + "\n";
        }
        std::ofstream(dir_.path("input.jsonl")) << text;
        args.insert(args.end(), {"--input", dir_.path("input.jsonl")});
        states_.clear();
        for (const auto& name : script.dumps()) fs::remove(dir_.path("dump-" + name + ".json"));
        PlayRun r = spawnAndWait(args, dir_.path("player.txt"));
        for (const auto& name : script.dumps()) {
            fs::path file = dir_.path("dump-" + name + ".json");
            states_[name] = State{fs::exists(file) ? json::parse(readFile(file), nullptr, false) : json(nullptr)};
        }
        return r;
    }
    const State& at(const std::string& name) const {
        static const State none{};
        auto it = states_.find(name);
        return it == states_.end() ? none : it->second;
    }
    // Lines the headless browser printed, in order.
    static std::vector<std::string> browserLines(const std::string& out) {
        std::vector<std::string> lines;
        const std::string mark = "Browser: open ";
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            std::size_t end = out.find('\n', at);
            lines.push_back(out.substr(at + mark.size(), end - at - mark.size()));
        }
        return lines;
    }

    testing_support::TempFolder dir_;

private:
    static inline testing_support::TempFolder* shared_ = nullptr;
    std::map<std::string, State> states_;
};

}  // namespace screentest
