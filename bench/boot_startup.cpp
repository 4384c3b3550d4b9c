// The player program headless: from process start to the window's first drawing (the remote
// screen of a development build, the black of an exported one, whose first run-scene sequence
// follows it, its wait counted as game time); and the CPU the remote screen takes at rest
// in real time, measured between two dumps of one process. Each run is a fresh process of `kova`;
// the figures are medians.
//   bench_boot_startup [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player_process.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

double monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

using playerbench::writeFile;

// A package like the packer's: records, the standard macro module and a title scene that sleeps.
void package(const fs::path& game, bool exported) {
    writeFile(game / "src/files.json", R"({"scene/메인.hbx": "scene/hbx_uN7Azg__.hbc"})");
    writeFile(game / "src/images.json", "{}");
    writeFile(game / "src/ProjectInfo.json", R"({"width": 1280, "height": 720, "fullscreen": false})");
    if (exported) writeFile(game / "src/_export_execute_.json", R"({"title": ""})");
    writeFile(game / "src/libdef.hbx.hbc", "#hbc 1\nmacro 대기\n  handler HBX_SLEEP\nend\n");
    writeFile(game / "src/scene/hbx_uN7Azg__.hbc", "#hbc 1\nbody\n  set $firststart = 1\n  call 대기(시간=100)\nend\n");
}

// Runs kova; the dump it wrote at the end, and the time it was started.
json runPlayer(const std::vector<std::string>& args, const fs::path& dump, double& spawned) {
    std::vector<std::string> all{KOVA_PLAYER};
    all.insert(all.end(), args.begin(), args.end());
    fs::remove(dump);
    if (playerbench::spawnQuiet(std::move(all), [&spawned] { spawned = monotonic(); }) != 0) return nullptr;
    return playerbench::readJson(dump);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const fs::path dir = playerbench::scratchFolder("boot");
    if (dir.empty()) return 1;
    package(dir / "dev", false);
    package(dir / "exported", true);
    const std::string writable = (dir / "writable").string(), dump = (dir / "dump.json").string();

    for (const char* kind : {"dev", "exported"}) {
        std::vector<double> firstFrame, whole;
        for (int i = 0; i < runs; ++i) {
            double spawned = 0;
            json d = runPlayer({"--game", (dir / kind).string(), "--writable", writable, "--headless", "--fixed-step",
                                "--time", "0", "--dump", dump},
                               dump, spawned);
            double ended = monotonic();
            if (!d.is_object() || !d["process"]["firstDrawnAt"].is_number()) {
                std::fprintf(stderr, "%s run %d failed\n", kind, i);
                return 1;
            }
            firstFrame.push_back((d["process"]["firstDrawnAt"].get<double>() - spawned) * 1e3);
            whole.push_back((ended - spawned) * 1e3);
        }
        std::printf("%-8s build: process start to the first drawn frame %.1f ms (median of %d), whole process "
                    "with --time 0 %.1f ms\n",
                    kind, median(firstFrame), runs, median(whole));
    }

    // At rest: the remote screen of a development build in real time, nothing redrawn.
    const std::string input = (dir / "input.jsonl").string(), early = (dir / "early.json").string();
    writeFile(input, "{\"t\": 1, \"dump\": \"" + early + "\"}\n");
    std::vector<double> rest;
    for (int i = 0; i < std::max(1, runs / 3); ++i) {
        double spawned = 0;
        json last = runPlayer({"--game", (dir / "dev").string(), "--writable", writable, "--headless", "--time", "4",
                               "--input", input, "--dump", dump},
                              dump, spawned);
        std::ifstream in(early);
        json first = json::parse(in, nullptr, false);
        if (!last.is_object() || !first.is_object()) {
            std::fprintf(stderr, "rest run %d failed\n", i);
            return 1;
        }
        double cpu = last["process"]["cpu"].get<double>() - first["process"]["cpu"].get<double>();
        double wall = last["process"]["monotonic"].get<double>() - first["process"]["monotonic"].get<double>();
        rest.push_back(cpu / wall * 100);
        std::printf("at rest run %d: %.2f %% of a core over %.1f s (%d frames drawn in all)\n", i, rest.back(), wall,
                    last["framesDrawn"].get<int>());
    }
    std::printf("remote screen at rest: %.2f %% of a core (median)\n", median(rest));
    fs::remove_all(dir);
    return 0;
}
