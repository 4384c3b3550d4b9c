// The whole play-through of the end-to-end test by the player on a package (the one the tests pack
// by default): its first process from the title to the exit prompt and its second from slot 3 to
// the unlocked gallery, over one writable folder, once with --no-draw and once drawing every
// frame. Reports for each process wall time, game time, frames, frames drawn, CPU per frame (mean,
// 99th percentile, largest, frames over 16 ms), peak resident memory and the wall time from exec
// to the first frame drawn.
//   bench_game_playthrough [PACKAGE]
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PlaythroughScript.h"
#include "player_process.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

double monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Run {
    double wall = 0;
    json dump;
};

// One process of the play over the writable folder; its final dump, or null when it failed.
Run play(const std::string& package, const fs::path& dir, const std::string& name, const std::vector<json>& script,
         bool draw) {
    std::ofstream input(dir / (name + ".jsonl"));
    for (const auto& l : script) input << l.dump() << "\n";
    input.close();
    std::vector<std::string> all{KOVA_PLAYER, "--game", package, "--writable", (dir / "writable").string(),
                                 "--headless", "--fixed-step", "--seed", "7", "--time", "1400",
                                 "--input", (dir / (name + ".jsonl")).string(), "--dump", (dir / (name + ".json")).string()};
    if (!draw) all.push_back("--no-draw");
    Run r;
    const double started = monotonic();
    const int status = playerbench::spawnQuiet(std::move(all));
    r.wall = monotonic() - started;
    r.dump = playerbench::readJson(dir / (name + ".json"));
    if (status != 0 || !r.dump.is_object()) r.dump = nullptr;
    else r.dump["process"]["spawned"] = started;
    return r;
}

void report(const char* mode, const char* name, const Run& r) {
    const json& d = r.dump;
    const json& p = d["process"];
    const json& cpu = p["frameCpu"];
    std::printf("%-9s %-6s wall %.2f s, game %.1f s, frames %llu, drawn %llu, CPU/frame mean %.3f ms p99 %.3f ms "
                "max %.1f ms (%d over 16 ms), peak resident %.0f MB, first frame %.0f ms after exec\n",
                mode, name, r.wall, d["time"].get<double>(), d["frames"].get<unsigned long long>(),
                d["framesDrawn"].get<unsigned long long>(), cpu["mean"].get<double>(), cpu["p99"].get<double>(),
                cpu["max"].get<double>(), cpu["over16"].get<int>(), p["peakResident"].get<double>() / 1048576.0,
                p["firstDrawnAt"].is_number() ? (p["firstDrawnAt"].get<double>() - p["spawned"].get<double>()) * 1e3
                                              : -1.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string package = argc > 1 ? argv[1] : KOVA_BUILD_PACKAGE;
    if (!fs::exists(fs::path(package) / "src/files.json")) {
        std::fprintf(stderr, "no package at %s (the build packs one for the tests)\n", package.c_str());
        return 1;
    }
    const fs::path dir = playerbench::scratchFolder("play");
    if (dir.empty()) return 1;
    const auto at = [&dir](const std::string& file) { return (dir / "out" / file).string(); };
    fs::create_directories(dir / "out");
    for (bool draw : {false, true}) {
        const char* mode = draw ? "drawn" : "--no-draw";
        fs::remove_all(dir / "writable");
        Run one = play(package, dir, "first", e2e::firstRun(at), draw);
        Run two = one.dump.is_null() ? Run{} : play(package, dir, "second", e2e::secondRun(at), draw);
        if (one.dump.is_null() || two.dump.is_null()) {
            std::fprintf(stderr, "the %s play failed\n", mode);
            return 1;
        }
        report(mode, "first", one);
        report(mode, "second", two);
        std::printf("%-9s whole  wall %.2f s, $gameend %s\n", mode, one.wall + two.wall,
                    two.dump["variables"].value("$gameend", json(0)).dump().c_str());
    }
    fs::remove_all(dir);
    return 0;
}
