#pragma once
// The real player on the real package, headless in fixed steps, over a writable folder of the
// test: runs from input scripts, and what their dumps, line log and slot folders show.
#include <array>
#include <map>
#include <set>
#include <sstream>

#include "GamePackage.h"
#include "PlaythroughScript.h"
#include "engine/image/Image.h"

namespace e2e {

using namespace screentest;

struct ShownLine {
    int instruction = 0;  // of the story, 0 when the line came from elsewhere
    std::string text;
    double time = 0;
};

class Playthrough : public ::testing::Test {
protected:
    static std::string package() { return KOVA_E2E_PACKAGE; }

    std::string at(const std::string& name) const { return dir_.path(name); }

    // A run of the player over the test's writable folder, the script's lines in order.
    PlayRun play(const std::string& name, const std::vector<json>& script, double seconds) const {
        std::string text;
        for (const auto& l : script) text += l.dump() + "\n";
        std::ofstream(at(name + ".jsonl")) << text;
        return spawnAndWait({KOVA_PLAYER, "--game", package(), "--writable", at("writable"), "--headless",
                             "--fixed-step", "--no-draw", "--seed", "7", "--clock", "1700000000", "--time",
                             std::to_string(seconds), "--input", at(name + ".jsonl"), "--dump", at(name + ".json"),
                             "--line-log", at("lines.jsonl")},
                            at(name + ".txt"), at(name + ".json"));
    }
    json dumped(const std::string& name) const { return json::parse(readFile(at(name)), nullptr, false); }

    // The lines the text window was given, over every run of the test so far.
    std::vector<ShownLine> shownLines() const {
        std::vector<ShownLine> out;
        std::istringstream in(readFile(at("lines.jsonl")));
        for (std::string l; std::getline(in, l);) {
            json j = json::parse(l, nullptr, false);
            if (j.is_discarded()) {
                ADD_FAILURE() << "line log: " << l;
                continue;
            }
            ShownLine s{0, j.value("text", ""), j.value("time", 0.0)};
            for (const auto& f : j["at"])
                if (f["macro"] == kStory) s.instruction = f["instruction"].get<int>();
            out.push_back(s);
        }
        return out;
    }

    // The instruction the story's frame stands at, 0 without one.
    static int storyAt(const json& dump) {
        if (!dump.is_object()) return 0;
        for (const auto& t : dump["threads"])
            for (const auto& f : t["frames"])
                if (f["macro"] == kStory) return f["instruction"].get<int>();
        return 0;
    }
    // True when the story's thread stands in a wait inside the talk macro.
    static bool inTalkWait(const json& dump) {
        if (!dump.is_object()) return false;
        for (const auto& t : dump["threads"])
            if (t["at"]["macro"] == "대기" && t["frames"].dump().find("\"토크\"") != std::string::npos &&
                t["frames"].dump().find(kStory) != std::string::npos)
                return true;
        return false;
    }
    static const json* node(const json& dump, const std::string& id) { return screentest::node(dump, id); }
    static std::string picture(const json& dump, const std::string& id) {
        const json* n = node(dump, id);
        return n && (*n)["picture"].is_string() ? (*n)["picture"].get<std::string>() : std::string();
    }

    // Every file of a slot folder with its bytes: what a second save would change.
    std::map<std::string, std::string> slot(const std::string& number) const {
        std::map<std::string, std::string> files;
        fs::path p = fs::path(at("writable")) / "save" / number;
        if (!fs::exists(p)) return files;
        for (const auto& e : fs::directory_iterator(p)) files[e.path().filename().string()] = readFile(e.path());
        return files;
    }
    std::set<std::string> slotNames() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(at("writable")) / "save", ec))
            names.insert(e.path().filename().string());
        return names;
    }

    static engine::Image image(const std::string& path) {
        std::string error;
        auto img = engine::loadImageFile(path, error);
        EXPECT_TRUE(img) << path << ": " << error;
        return img ? *img : engine::Image{};
    }
    static std::array<int, 3> pixel(const engine::Image& img, int x, int y) {
        if (x >= img.width || y >= img.height) return {-1, -1, -1};
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2]};
    }

    // False when the build's command library is the trial stand-in, which plays no game.
    static bool playsTheGame(const PlayRun& r) { return r.out.find("the trial commands stand in") == std::string::npos; }

    // The lines of a run's output that report a failure.
    static std::vector<std::string> printedFailures(const std::string& out) {
        std::vector<std::string> failures;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) {
            for (const char* mark : {"매크로가 존재하지 않습니다", "failed", "ERROR", "cannot", "not written",
                                     "refused", "no picture", "error", "저장된 메인 씬이 없습니다"})
                if (l.find(mark) != std::string::npos) {
                    failures.push_back(l);
                    break;
                }
        }
        return failures;
    }

    testing_support::TempFolder dir_;
};

// The title and a tap on start; the dump is written once the story's first line waits for a tap.
inline std::vector<json> toTheFirstLine(const std::string& dump) {
    return {{{"t", 16.5}, {"tap", kStart}},
            {{"reach", {kStory, 10}}, {"dump", dump}},
            {{"reach", {"토크", 12}}, {"dump", dump}}};
}

}  // namespace e2e
