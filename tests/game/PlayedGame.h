#pragma once
// The game packed at build time with its placeholder media, the stand-in story and the test scenes
// of tests/game/play/ (one package that every play shares), played by the real player headless in
// fixed steps with a writable folder of the test's own. A play gives its final dump and the dumps
// and screenshots its input script asked for.
#include <span>

#include "GamePackage.h"
#include "engine/image/Image.h"

namespace screentest {

// The title starts after the start-up's half-second wait: title time 0 is game time 0.5.
inline constexpr double kSceneStart = 0.5;

class PlayedGame : public ::testing::Test {
protected:
    testing_support::TempFolder dir_;
    std::string writable() const { return dir_.path("writable"); }
    std::string file(const std::string& name) const { return dir_.path(name); }

    void store(const json& variables) const {
        fs::create_directories(writable());
        std::ofstream(fs::path(writable()) / "UserDefault.data", std::ios::binary) << variables.dump();
    }
    json stored() const { return json::parse(readFile(fs::path(writable()) / "UserDefault.data"), nullptr, false); }

    // A play until title time `seconds`. Input lines: "dump" and "screenshot" values are file names
    // inside the test's folder.
    PlayRun play(double seconds, std::vector<json> input, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args{KOVA_PLAYER, "--game",       KOVA_PLAY_PACKAGE, "--writable", writable(),
                                      "--headless", "--fixed-step", "--no-draw",       "--seed",     "7",
                                      "--time",     std::to_string(seconds + kSceneStart), "--dump", file("final.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string text;
        for (auto& l : input) {
            for (const char* key : {"dump", "screenshot"})
                if (l.contains(key)) l[key] = file(l[key].get<std::string>());
            text += l.dump() + "\n";
        }
        std::ofstream(file("input.jsonl")) << text;
        args.insert(args.end(), {"--input", file("input.jsonl")});
        fs::remove(file("final.json"));
        return spawnAndWait(args, file("player.txt"), file("final.json"));
    }
    // A play of a test scene in place of the title.
    PlayRun playScene(const std::string& scene, double seconds, std::vector<json> input) const {
        return play(seconds, std::move(input), {"--scene", scene});
    }

    json dump(const std::string& name) const { return json::parse(readFile(file(name)), nullptr, false); }

    static json variable(const json& d, const std::string& name) {
        if (!d.is_object() || !d["variables"].contains(name)) return nullptr;
        return d["variables"][name];
    }
    static const json* node(const json& d, const std::string& id) { return screentest::node(d, id); }
    static std::vector<json> nodesShowing(const json& d, const std::string& picture) {
        std::vector<json> found;
        if (d.is_object())
            for (const auto& n : d["nodes"])
                if (n["picture"] == picture) found.push_back(n);
        return found;
    }
    static double zOf(const json& d, const std::string& id) {
        for (const auto& l : d["layers"])
            if (l["id"] == id) return l["z"].get<double>();
        return -1;
    }

    static std::optional<engine::Image> picture(const std::string& path) {
        const std::string bytes = readFile(path);
        std::string error;
        auto image = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
        if (!image) ADD_FAILURE() << path << ": " << error;
        return image;
    }
    // The fill colour of a placeholder picture, inside its outline.
    static std::array<int, 3> placeholderColour(const std::string& picturePath) {
        auto image = picture(std::string(KOVA_PLAY_MEDIA) + "/image/" + picturePath);
        if (!image) return {-1, -1, -1};
        const uint8_t* p = image->at(6, 6);
        return {p[0], p[1], p[2]};
    }
    static std::array<int, 3> pixel(const engine::Image& shot, int x, int y) {
        const uint8_t* p = shot.at(x, y);
        return {p[0], p[1], p[2]};
    }
    static bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 6) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }
    static std::string colourText(std::array<int, 3> c) {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }
};

// An input line at title time t.
inline json at(double t, const char* action, json value) {
    return json{{"t", t + kSceneStart}, {action, std::move(value)}};
}
inline json tapAt(double t, int x, int y) { return at(t, "tap", json::array({x, y})); }
inline json dumpAt(double t, const std::string& name) { return at(t, "dump", name); }

}  // namespace screentest
