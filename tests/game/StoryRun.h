#pragma once
// The real story played by the real player on the packed game, headless in fixed steps with a fixed
// seed: an input script built from the title's start, skip mode through the drawer, and dumps taken
// when the story thread stands at given instructions.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>

#include "GamePackage.h"
#include "engine/image/Image.h"

namespace storyrun {

namespace fs = std::filesystem;
using screentest::json;
using screentest::PlayRun;

inline constexpr const char* kStory = "시나리오.hbx";

// The input script with a cursor: every line is due no earlier than the one before, so that the
// player's order (by time, then as written) is the order written.
class Script {
public:
    // The title's start button; the story's first line comes at about 30 s.
    Script& start() { return add(17.5, {{"tap", {270, 617}}}); }
    // The drawer handle, then its skip button: the story runs in skip mode from here.
    Script& skip() {
        add(32, {{"tap", {1237, 611}}});
        return add(34, {{"tap", {1198, 413}}});
    }
    // The skip-end button that stands where the handle was while skip mode lasts.
    Script& endSkip() { return after(0, {{"tap", {1210, 611}}}); }
    // Waits until the story thread stands at the instruction; the lines after count from there.
    Script& at(int instruction) {
        lines_.push_back({{"reach", {kStory, instruction}}, {"dump", file("at" + std::to_string(instruction))}});
        gate_ = last_ = t_;
        gated_ = true;
        return *this;
    }
    // A dump `dt` seconds after the last `at`, under a name.
    Script& dump(double dt, const std::string& name) { return after(dt, {{"dump", file(name)}}); }
    Script& tap(double dt, double x = 640, double y = 300) { return after(dt, {{"tap", {x, y}}}); }
    // The drawer's quick save, and its quick load (the drawer waits 2 s before it loads).
    Script& pinchSave(double dt) { return after(dt, {{"pinch", {{540, 360}, {740, 360}, 0.4}}}); }
    Script& quickLoad(double dt) {
        after(dt, {{"tap", {1237, 611}}});
        return after(dt + 2, {{"tap", {1198, 563}}});
    }
    // Before the first `at` a line is due at its game time; after it, so long after the line before.
    Script& add(double t, json action) {
        t_ = std::max(t_, t);
        if (gated_) action["after"] = t_ - last_;
        else action["t"] = t_;
        last_ = t_;
        lines_.push_back(std::move(action));
        return *this;
    }
    Script& after(double dt, json action) { return add(gate_ + dt, std::move(action)); }

    // A dump's file, in the run's folder once the run gives it.
    static std::string file(const std::string& name) { return name + ".json"; }
    std::string text() const {
        std::string out;
        for (json l : lines_) {
            if (l.contains("dump")) l["dump"] = folder_ + "/" + l["dump"].get<std::string>();
            out += l.dump() + "\n";
        }
        return out;
    }
    void setFolder(std::string folder) { folder_ = std::move(folder); }

private:
    std::vector<json> lines_;
    double t_ = 0, gate_ = 0, last_ = 0;
    bool gated_ = false;
    std::string folder_;
};

// One package for the whole suite; each play gets a writable folder of its own.
class StoryRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::TempFolder>();
        const std::string ph = folder_->path("placeholders");
        PlayRun made = screentest::spawnAndWait(
            {KOVA_PLACEHOLDERS, (screentest::gameFolder() / "media.list").string(), ph}, folder_->path("ph.txt"));
        ASSERT_EQ(made.status, 0) << made.out;
        PlayRun packed = screentest::spawnAndWait({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", ph,
                                                   screentest::gameFolder().string(), folder_->path("package")},
                                                  folder_->path("pack.txt"));
        ASSERT_EQ(packed.status, 0) << packed.out;
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string writable(const std::string& name) { return folder_->path(name); }
    static std::string runFolder(const std::string& name) {
        fs::create_directories(folder_->path("runs/" + name));
        return folder_->path("runs/" + name);
    }
    static void writeFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A player who has seen the title before: music at half, effects full, a letter every 0.02 s,
    // auto-read at its middle speed.
    static void storedSettings(const std::string& writableName) {
        writeFile(writable(writableName) + "/UserDefault.data",
                  R"({"$firststart": 1, "$bgm": 0.5, "$se": 1, "$text": 0.02, "$automode": 50})");
    }

    // The player until game time `seconds`, its dumps read back by name.
    struct Run {
        PlayRun end;
        std::map<std::string, json> dumps;
        const json& operator[](const std::string& name) const {
            static const json none;
            auto it = dumps.find(name);
            return it == dumps.end() ? none : it->second;
        }
        bool has(const std::string& name) const { return dumps.count(name) && dumps.at(name).is_object(); }
    };
    static Run play(const std::string& name, Script& script, double seconds, const std::string& writableName = "") {
        const std::string dir = runFolder(name);
        script.setFolder(dir);
        writeFile(dir + "/input.jsonl", script.text());
        std::vector<std::string> args{KOVA_PLAYER, "--game", folder_->path("package"), "--writable",
                                      writable(writableName.empty() ? name : writableName), "--headless", "--fixed-step",
                                      "--no-draw", "--seed", "7", "--time", std::to_string(seconds), "--input",
                                      dir + "/input.jsonl", "--dump", dir + "/end.json"};
        Run r;
        r.end = screentest::spawnAndWait(args, dir + "/out.txt", dir + "/end.json");
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".json")
                r.dumps[e.path().stem().string()] = json::parse(screentest::readFile(e.path()), nullptr, false);
        return r;
    }
    static inline std::unique_ptr<testing_support::TempFolder> folder_;
};

// The story thread's frame of the story module: the instruction it stands at, or 0. After an
// ending a new game runs the story in a thread after the parked one: the latest counts.
inline int storyAt(const json& dump) {
    if (!dump.is_object()) return 0;
    int at = 0;
    for (const auto& t : dump["threads"])
        for (const auto& f : t["frames"])
            if (f["macro"] == kStory) at = f["instruction"].get<int>();
    return at;
}
// The innermost frame of the thread that runs the story: {macro, instruction}.
inline std::pair<std::string, int> storyInnermost(const json& dump) {
    for (const auto& t : dump["threads"])
        for (const auto& f : t["frames"])
            if (f["macro"] == kStory)
                return {t["frames"].back()["macro"].get<std::string>(), t["frames"].back()["instruction"].get<int>()};
    return {"", 0};
}
using screentest::node;
// The node's scale and opacity as drawn at the dump.
inline const json* drawn(const json& dump, const std::string& id) {
    if (!dump.is_object()) return nullptr;
    for (const auto& n : dump["drawn"])
        if (n["id"] == id) return &n;
    return nullptr;
}
inline json variable(const json& dump, const std::string& name) {
    if (!dump.is_object() || !dump["variables"].contains(name)) return nullptr;
    return dump["variables"][name];
}
// A screenshot or picture file, decoded; a failure is the test's.
inline std::optional<engine::Image> readImage(const std::string& path) {
    const std::string bytes = screentest::readFile(path);
    std::string error;
    auto decoded = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
    if (!decoded) ADD_FAILURE() << path << ": " << error;
    return decoded;
}
inline bool hasTimer(const json& dump, const std::string& id) {
    for (const auto& t : dump["timers"])
        if (t["id"] == id) return true;
    return false;
}
// The thread stands in the talk macro's wait for the tap on a finished line.
inline bool waitsForTap(const json& dump) {
    auto [macro, instruction] = storyInnermost(dump);
    return macro == "토크" && (instruction == 12 || instruction == 21);
}

}  // namespace storyrun
