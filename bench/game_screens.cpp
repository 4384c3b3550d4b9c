// The game's screens played by the player headless, each run a fresh process of `kova`:
// - a thousand talk lines through the talk macro ("$text" 0, auto-read at its shortest wait, fixed
//   steps, nothing drawn): the CPU of the whole run from the first line to the last, per line, and
//   the same with the CPU of the frames that only wait taken out (measured on a run that holds at
//   its first line for as many frames);
// - the title screen at rest in real time, drawn as a player sees it: the CPU between a dump once
//   the screen is built and one some seconds later, as a share of a core.
//   bench_game_screens [rest seconds]
// Figures on an idle 8-core machine: about 0.4 ms of CPU a talk line (the waiting frames' share is
// below 0.02 ms), the title at rest about 1.2 % of a core.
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

constexpr int kLines = 1000;

// Runs kova on the package with the given options; false when it failed.
bool runPlayer(std::vector<std::string> args) {
    std::vector<std::string> all{KOVA_PLAYER, "--game", KOVA_PLAY_PACKAGE};
    all.insert(all.end(), args.begin(), args.end());
    return playerbench::spawnQuiet(std::move(all)) == 0;
}

double cpu(const json& d) { return d["process"]["cpu"].get<double>(); }

}  // namespace

int main(int argc, char** argv) {
    const double restSeconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 10;
    const fs::path dir = playerbench::scratchFolder("screens");
    if (dir.empty()) return 1;
    auto path = [&dir](const char* name) { return (dir / name).string(); };
    int failed = 0;

    // The thousand lines: a dump at the first line and the final one once all are done.
    playerbench::writeFile(dir / "talk/UserDefault.data", R"({"$text": 0})");
    playerbench::writeFile(dir / "talk.jsonl", "{\"t\": 1, \"dump\": \"" + path("first.json") + "\"}\n");
    const double lineSeconds = 0.25;  // more than a line takes: the wait, the close and a frame or two
    const std::string until = std::to_string(1 + kLines * lineSeconds);
    if (!runPlayer({"--writable", path("talk"), "--headless", "--fixed-step", "--no-draw", "--scene", "토크천줄.hbx",
                    "--input", path("talk.jsonl"), "--time", until, "--dump", path("last.json")})) {
        std::fprintf(stderr, "the talk run failed\n");
        return 1;
    }
    const json first = readJson(path("first.json")), last = readJson(path("last.json"));
    if (!first.is_object() || !last.is_object() || last["variables"]["끝"] != 1) {
        std::fprintf(stderr, "the talk run did not reach its last line\n");
        ++failed;
    } else {
        const int lines = kLines - first["variables"].value("줄수", 0);
        const int frames = last["frames"].get<int>() - first["frames"].get<int>();
        // The same number of frames held at one line: what the frames cost without the talk.
        playerbench::writeFile(dir / "idle/UserDefault.data", R"({"$text": 0})");
        playerbench::writeFile(dir / "idle.jsonl", "{\"t\": 1, \"dump\": \"" + path("idleFirst.json") + "\"}\n");
        json idleFirst, idleLast;
        if (runPlayer({"--writable", path("idle"), "--headless", "--fixed-step", "--no-draw", "--scene", "토크시험.hbx",
                       "--input", path("idle.jsonl"), "--time", std::to_string(1 + frames / 60.0), "--dump",
                       path("idleLast.json")})) {
            idleFirst = readJson(path("idleFirst.json"));
            idleLast = readJson(path("idleLast.json"));
        }
        const double whole = cpu(last) - cpu(first);
        std::printf("talk: %d lines in %d frames, %.3f ms of CPU a line", lines, frames, whole / lines * 1e3);
        if (idleFirst.is_object() && idleLast.is_object()) {
            const double idle = cpu(idleLast) - cpu(idleFirst);
            std::printf(", %.3f ms with the waiting frames' %.3f s taken out", (whole - idle) / lines * 1e3, idle);
        }
        std::printf(" (target: under 1 ms)\n");
    }

    // The title at rest: built by 16 s of its time, measured from 17 s on in real time.
    playerbench::writeFile(dir / "rest.jsonl", "{\"t\": 17.5, \"dump\": \"" + path("restFirst.json") + "\"}\n");
    if (!runPlayer({"--writable", path("rest"), "--headless", "--input", path("rest.jsonl"), "--time",
                    std::to_string(17.5 + restSeconds), "--dump", path("restLast.json")})) {
        std::fprintf(stderr, "the title run failed\n");
        ++failed;
    } else {
        const json a = readJson(path("restFirst.json")), b = readJson(path("restLast.json"));
        const double wall = b["process"]["monotonic"].get<double>() - a["process"]["monotonic"].get<double>();
        std::printf("title at rest: %.2f %% of a core over %.1f s, %d frames drawn (target: under 5 %%)\n",
                    (cpu(b) - cpu(a)) / wall * 100, wall, b["framesDrawn"].get<int>() - a["framesDrawn"].get<int>());
    }
    fs::remove_all(dir);
    return failed == 0 ? 0 : 1;
}
