#pragma once
// The real game packed once per suite with the placeholder media, played headless by the real
// player with an input script; each test has its own writable folder, and its dumps and
// screenshots are read back by name.
#include <memory>
#include <string>
#include <vector>

#include "GamePackage.h"

#ifdef KOVA_GAME_DRAWS
#include "engine/image/Image.h"
#endif

namespace screentest {

// Places on the 1280 x 720 screen, as the input script gives them (y from the top).
struct Spot {
    double x, y;
};
inline constexpr Spot kTitleLoad{457, 617}, kTitleStart{270, 617}, kTitleGallery{644, 617};
inline constexpr Spot kSlotUp{60, 300}, kSlotDown{1220, 300}, kSlotPicture{640, 245}, kSlotClose{50, 110};
inline constexpr Spot kDrawerHandle{1237, 611}, kDrawerSave{1198, 86}, kDrawerLoad{1198, 195};
inline constexpr Spot kDrawerBacklog{1198, 304};
inline constexpr Spot kTextWindow{640, 560};
// The title's buttons answer from here on (its last fade-in has started).
inline constexpr double kTitleButtonsReady = 17.5;

// An input script built in order of time.
class Script {
public:
    Script& tap(double t, Spot s) { return add(t, "tap", json::array({s.x, s.y})); }
    Script& key(double t, int code) {
        add(t, "key", code);
        return add(t + 0.05, "keyup", code);
    }
    Script& hold(double t, double until, int code) {
        add(t, "key", code);
        return add(until, "keyup", code);
    }
    Script& swipe(double t, Spot from, Spot to) {
        json path = json::array();
        for (int i = 0; i <= 6; ++i)
            path.push_back({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
        return add(t, "drag", path);
    }
    Script& add(double t, const char* action, json value) {
        lines.push_back({{"t", t}, {action, std::move(value)}});
        return *this;
    }
    std::vector<json> lines;
};

class SharedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::TempFolder>();
        packed_ = packInto(*folder_);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        if (!packed_.empty()) GTEST_FAIL() << packed_;
    }

    std::string writable() const { return dir_.path("writable"); }
    std::string file(const std::string& name) const { return dir_.path(name); }
    void writeWritable(const std::string& relative, const std::string& text) const {
        fs::path p = fs::path(writable()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // The script's "dump" and "screenshot" names become files of the test's folder. `wrapper` runs
    // the player (a program and its options before the player's path).
    PlayRun play(double seconds, Script script, const std::vector<std::string>& wrapper = {}) const {
        for (json& l : script.lines)
            for (const char* k : {"dump", "screenshot"})
                if (l.contains(k)) l[k] = file(l[k].get<std::string>());
        std::string text;
        for (const auto& l : script.lines) text += l.dump() + "\n";
        std::ofstream(file("input.jsonl")) << text;
        const std::vector<std::string> player{KOVA_PLAYER,  "--game",     folder_->path("package"), "--writable",
                                              writable(),   "--headless", "--fixed-step",          "--no-draw",
                                              "--seed",     "7",          "--time",                std::to_string(seconds),
                                              "--input",    file("input.jsonl"), "--dump",         file("end.json")};
        std::vector<std::string> args = wrapper;
        args.insert(args.end(), player.begin(), player.end());
        return spawnAndWait(std::move(args), file("player.txt"), file("end.json"));
    }
    json dump(const std::string& name) const {
        if (!fs::exists(file(name))) return nullptr;
        return json::parse(readFile(file(name)), nullptr, false);
    }

    static const json* node(const json& d, const std::string& id) { return screentest::node(d, id); }
    static std::string text(const json& d, const std::string& id) {
        json t = field(d, id, "text");
        return t.is_string() ? t.get<std::string>() : "(no " + id + ")";
    }
    // A field of a node (its plain fields, then how it is drawn), null when it is missing.
    static json field(const json& d, const std::string& id, const char* key) {
        if (const json* n = node(d, id); n && n->contains(key)) return (*n)[key];
        if (!d.is_object()) return nullptr;
        for (const auto& n : d["drawn"])
            if (n["id"] == id && n.contains(key)) return n[key];
        return nullptr;
    }
    static std::string picture(const json& d, const std::string& id) {
        const json* n = node(d, id);
        return n && (*n)["picture"].is_string() ? (*n)["picture"].get<std::string>() : "(no " + id + ")";
    }
    // The file of the music playing, null for none.
    static json musicFile(const json& d) {
        return d.is_object() && d["music"].is_object() ? d["music"]["file"] : json(nullptr);
    }
    static json variable(const json& d, const std::string& name) {
        if (!d.is_object() || !d["variables"].contains(name)) return nullptr;
        return d["variables"][name];
    }
    // The story's thread, by its outermost macro.
    static const json* thread(const json& d, const std::string& macroPart) {
        if (!d.is_object()) return nullptr;
        for (const auto& t : d["threads"])
            if (t["macro"].get<std::string>().find(macroPart) != std::string::npos) return &t;
        return nullptr;
    }
    // The instruction the story stands at in the thread that runs it, or -1.
    static int storyInstruction(const json& d) {
        if (!d.is_object()) return -1;
        const std::string story = packagedScene("시나리오.hbx");
        for (const auto& t : d["threads"])
            for (const auto& f : t["frames"])
                if (f["macro"] == story || f["macro"] == "시나리오.hbx") return f["instruction"].get<int>();
        return -1;
    }
    // Where every thread stands, for messages.
    static std::string innermost(const json& d) {
        std::string out;
        if (d.is_object())
            for (const auto& t : d["threads"]) out += t["at"].dump() + " ";
        return out;
    }
    static bool hasHook(const json& d, const char* list, const std::string& id) {
        if (!d.is_object()) return false;
        for (const auto& h : d[list])
            if (h == id) return true;
        return false;
    }
    // The packaged name of a logical scene, as the dump's threads show it.
    static std::string packagedScene(const std::string& logical) {
        json files = json::parse(readFile(fs::path(folder_->path("package")) / "src/files.json"), nullptr, false);
        if (!files.contains("scene/" + logical)) return "(unpacked " + logical + ")";
        std::string p = files["scene/" + logical].get<std::string>();
        if (p.size() > 4 && p.ends_with(".hbc")) p.resize(p.size() - 4);
        return p;
    }
    static std::string placeholder(const std::string& picture) { return folder_->path("placeholders/image/" + picture); }
    // A JSON file of the package, such as "src/images.json"; null when it cannot be read.
    static json packagedJson(const std::string& relative) {
        return json::parse(readFile(fs::path(folder_->path("package")) / relative), nullptr, false);
    }

#ifdef KOVA_GAME_DRAWS
    static std::optional<engine::Image> image(const std::string& path) {
        std::string error;
        return engine::loadImageFile(path, error);
    }
    static bool close(const uint8_t* a, const uint8_t* b, int tol = 12) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tol) return false;
        return true;
    }
#endif

    testing_support::TempFolder dir_;

private:
    // The placeholder maker, then kova-pack; an error text, or empty.
    static std::string packInto(testing_support::TempFolder& f) {
        PlayRun made = spawnAndWait({KOVA_PLACEHOLDERS, (gameFolder() / "media.list").string(), f.path("placeholders")},
                                    f.path("placeholders.txt"));
        if (made.status != 0) return "placeholders: " + made.out;
        PlayRun packed = spawnAndWait({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", f.path("placeholders"),
                                       gameFolder().string(), f.path("package")},
                                      f.path("pack.txt"));
        if (packed.status != 0) return "pack: " + packed.out;
        return {};
    }
    static inline std::unique_ptr<testing_support::TempFolder> folder_;
    static inline std::string packed_;
};

}  // namespace screentest
