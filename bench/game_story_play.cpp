// The packed game's story played by the player headless in fixed steps (fresh processes of `kova`,
// which Google Benchmark's loop cannot time), measured between dumps the input script takes where
// the story thread stands at given instructions:
//   - a frame of the petal shower over the panorama, drawn and not drawn: process CPU per frame;
//   - skip mode from 399 to 1115: talk lines per second of wall time;
//   - the ending from 1754 to the title's first instruction: wall time for its game time.
//   bench_game_story_play [runs]
//
// The shower, drawn, on the shared machine with llvmpipe: 0.51 ms of the main thread's CPU a frame,
// 28.0 ms of the process's; not drawn, 0.005 ms. The difference is llvmpipe's rasteriser threads
// filling BG, ECG and mask (three 1280 x 720 pictures), the text box and the petals every frame:
// `perf record` over the shower puts 98% of the process's samples in its four threads and 1.7% in
// the main thread (the driver's setup and binning of the draw calls included), spread thin: no
// function of the player's own reaches 0.05% of the process's samples, and a copy (memmove, 0.2%)
// is the largest single item.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player_process.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using playerbench::readJson;
using playerbench::spawnQuiet;

// The title's start, skip mode through the drawer, then the given lines.
std::string script(const std::vector<json>& lines) {
    std::string out = "{\"t\": 17.5, \"tap\": [270, 617]}\n{\"t\": 32, \"tap\": [1237, 611]}\n{\"t\": 34, \"tap\": [1198, 413]}\n";
    for (const auto& l : lines) out += l.dump() + "\n";
    return out;
}
json at(int instruction, const std::string& dump) {
    return {{"reach", {"시나리오.hbx", instruction}}, {"dump", dump}};
}

struct Player {
    fs::path dir, package;
    // Runs the player with the script; false when it failed.
    bool play(const std::string& name, const std::string& text, double seconds, bool draw) const {
        const fs::path input = dir / (name + ".jsonl"), writable = dir / ("w-" + name);
        fs::remove_all(writable);
        std::ofstream(input) << text;
        // A final dump makes the player keep each frame's main-thread CPU, which every dump sums up.
        std::vector<std::string> args{KOVA_PLAYER, "--game", package.string(), "--writable", writable.string(),
                                      "--headless", "--fixed-step", "--seed", "7", "--time", std::to_string(seconds),
                                      "--input", input.string(), "--dump", (dir / (name + "-end.json")).string()};
        if (!draw) args.push_back("--no-draw");
        return spawnQuiet(args) == 0;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path dir = playerbench::scratchFolder("story");
    if (dir.empty()) return 1;
    Player p{dir, dir / "package"};
    const std::string game = std::string(KOVA_SOURCE_DIR) + "/game", ph = (p.dir / "placeholders").string();
    if (spawnQuiet({KOVA_PLACEHOLDERS, game + "/media.list", ph}) != 0 ||
        spawnQuiet({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", ph, game, p.package.string()}) != 0) {
        std::fprintf(stderr, "the game could not be packed\n");
        return 1;
    }
    auto file = [&](const std::string& n) { return (p.dir / (n + ".json")).string(); };

    // The shower at reading speed: skip mode ends as the shower starts at 95 (the skip-end button)
    // and the story waits at its first line (97) while the timer makes petals over the sky.
    for (bool draw : {true, false}) {
        std::vector<double> perFrame, mainPerFrame;
        for (int i = 0; i < runs; ++i) {
            json skipEnd = {{"reach", {"시나리오.hbx", 95}}, {"tap", {1210, 611}}};
            std::string text = script({skipEnd, {{"after", 3}, {"dump", file("s1")}}, {{"after", 10}, {"dump", file("s2")}}});
            if (!p.play("shower", text, 100, draw)) return std::fprintf(stderr, "shower run failed\n"), 1;
            json a = readJson(file("s1")), b = readJson(file("s2"));
            if (!a.is_object() || !b.is_object()) return std::fprintf(stderr, "shower dumps missing\n"), 1;
            int petals = 0;
            for (const auto& n : b["nodes"])
                if (n["id"].get<std::string>().rfind("꽃", 0) == 0) ++petals;
            const double cpu = b["process"]["cpu"].get<double>() - a["process"]["cpu"].get<double>();
            const double frames = b["frames"].get<double>() - a["frames"].get<double>();
            perFrame.push_back(cpu / frames * 1e3);
            // The main thread alone: the sums of its frames at both dumps (mean times count).
            const json& fa = a["process"]["frameCpu"];
            const json& fb = b["process"]["frameCpu"];
            if (fa.is_object() && fb.is_object())
                mainPerFrame.push_back((fb["mean"].get<double>() * b["frames"].get<double>() -
                                        fa["mean"].get<double>() * a["frames"].get<double>()) / frames);
            std::printf("shower %s run %d: %.3f ms of process CPU a frame (%.3f ms of it the main thread's) over "
                        "%.0f frames, %d petals on screen\n",
                        draw ? "drawn" : "not drawn", i, perFrame.back(), mainPerFrame.empty() ? 0 : mainPerFrame.back(),
                        frames, petals);
        }
        std::printf("petal shower over the sky, %s: %.3f ms of the main thread's CPU a frame (median; the aim is "
                    "under 4 ms), %.3f ms of the whole process's with the software rasteriser's threads\n",
                    draw ? "drawn" : "not drawn", median(mainPerFrame), median(perFrame));
    }

    // Skip mode through the middle and the ending, one run: wall times between the dumps.
    std::vector<double> linesPerSecond, ending;
    for (int i = 0; i < runs; ++i) {
        std::string text = script({at(399, file("m0")), at(1116, file("m1")), at(1754, file("e0")),
                                   at(1771, file("e1"))});
        if (!p.play("skip", text, 900, false)) return std::fprintf(stderr, "skip run failed\n"), 1;
        json m0 = readJson(file("m0")), m1 = readJson(file("m1")), e0 = readJson(file("e0")), e1 = readJson(file("e1"));
        if (!m0.is_object() || !m1.is_object() || !e0.is_object() || !e1.is_object())
            return std::fprintf(stderr, "skip dumps missing\n"), 1;
        const double wall = m1["process"]["monotonic"].get<double>() - m0["process"]["monotonic"].get<double>();
        linesPerSecond.push_back(479 / wall);
        const double endWall = e1["process"]["monotonic"].get<double>() - e0["process"]["monotonic"].get<double>();
        const double endGame = e1["time"].get<double>() - e0["time"].get<double>();
        ending.push_back(endWall);
        std::printf("skip run %d: 399-1115 (479 lines, %.0f s of game time) in %.2f s of wall time; "
                    "1754-1771 (%.1f s of game time) in %.2f s\n",
                    i, m1["time"].get<double>() - m0["time"].get<double>(), wall, endGame, endWall);
    }
    std::printf("skip mode 399-1115: %.0f talk lines a second of wall time, waits included (median; the aim is over 20)\n",
                median(linesPerSecond));
    std::printf("ending 1754 to the title: %.2f s of wall time (median; the aim is under 15 s)\n", median(ending));
    fs::remove_all(p.dir);
    return 0;
}
