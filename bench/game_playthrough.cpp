// The whole game played by the player on a package (build/package by default, as ./build.sh packs
// it): the title, the start, skip mode through the drawer, the ending, the credits and the title
// again, once with --no-draw and once drawing every frame. Reports wall time, game time, frames,
// frames drawn, CPU per frame (mean, 99th percentile, largest, frames over 16 ms), peak resident
// memory and the wall time from exec to the first frame drawn.
//   bench_game_playthrough [PACKAGE]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

double monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

const char* kScript =
    "{\"t\": 16.5, \"tap\": [270, 617]}\n"
    "{\"reach\": [\"시나리오.hbx\", 10], \"tap\": [1237, 611]}\n"
    "{\"after\": 1.5, \"tap\": [1198, 413]}\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string package = argc > 1 ? argv[1] : KOVA_BUILD_PACKAGE;
    if (!fs::exists(fs::path(package) / "src/files.json")) {
        std::fprintf(stderr, "no package at %s (./build.sh packs one)\n", package.c_str());
        return 1;
    }
    char tmpl[] = "/tmp/kova-bench-play-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    std::ofstream(dir / "input.jsonl") << kScript;
    for (bool draw : {false, true}) {
        fs::remove_all(dir / "writable");
        std::vector<std::string> all{KOVA_PLAYER, "--game", package, "--writable", (dir / "writable").string(),
                                     "--headless", "--fixed-step", "--seed", "7", "--time", "1400",
                                     "--input", (dir / "input.jsonl").string(), "--dump", (dir / "dump.json").string()};
        if (!draw) all.push_back("--no-draw");
        std::vector<char*> args;
        for (auto& a : all) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const double started = monotonic();
        int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        const double wall = monotonic() - started;
        std::ifstream in(dir / "dump.json");
        json d = json::parse(in, nullptr, false);
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !d.is_object()) {
            std::fprintf(stderr, "the %s run failed\n", draw ? "drawn" : "--no-draw");
            return 1;
        }
        const json& p = d["process"];
        const json& cpu = p["frameCpu"];
        std::printf("%-9s wall %.2f s, game %.1f s, frames %llu, drawn %llu, CPU/frame mean %.3f ms p99 %.3f ms max %.1f ms "
                    "(%d over 16 ms), peak resident %.0f MB, first frame %.0f ms after exec, $gameend %s\n",
                    draw ? "drawn" : "--no-draw", wall, d["time"].get<double>(), d["frames"].get<unsigned long long>(),
                    d["framesDrawn"].get<unsigned long long>(), cpu["mean"].get<double>(), cpu["p99"].get<double>(),
                    cpu["max"].get<double>(), cpu["over16"].get<int>(), p["peakResident"].get<double>() / 1048576.0,
                    p["firstDrawnAt"].is_number() ? (p["firstDrawnAt"].get<double>() - started) * 1e3 : -1.0,
                    d["variables"].value("$gameend", json(0)).dump().c_str());
    }
    fs::remove_all(dir);
    return 0;
}
