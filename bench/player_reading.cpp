// 2000 lines of "대화" read by the player and skipped with the held Ctrl, headless on fixed steps
// with drawing: the wall time of the whole process, from its start to the game's end after the
// last line (target: under 7 s).
//   bench_player_reading [lines]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player_process.h"

namespace fs = std::filesystem;

namespace {

// Forty Korean letters.
std::string line() {
    const char* syllables[] = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차"};
    std::string out;
    // The index wraps at the array's ten entries, so the forty letters are four passes over it: i
    // = 13 gives "라" again.
    for (int i = 0; i < 40; ++i) out += syllables[i % 10];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number makes atoi return 0, which is raised to 1, so the script's loop
    // count is at least one.
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const fs::path dir = playerbench::scratchFolder("reading");
    if (dir.empty()) return 1;
    auto path = [&dir](const char* name) { return (dir / name).string(); };

    playerbench::writeFile(dir / "source/pack.json", "{}");
    // The script counts in 줄, adding one after each 대화 and going back to 위 while it is below the
    // limit. With 2000 lines it leaves the loop at 줄 = 2000, the value checked after the run.
    playerbench::writeFile(dir / "source/screens/메인.hbx",
          "#hbc 1\nbody\n  call 빨리감기(허용=\"예\")\n  set 줄 = 0\n  label 위\n  call 대화(이름=\"민아\", 내용=\"" + line() +
              "\")\n  set 줄 = 줄 + 1\n  if 줄 < " + std::to_string(lines) +
              " else 끝\n  goto 위\n  label 끝\n  call 게임종료()\nend\n");
    // Packing ends before the clock starts, so its cost stays out of the wall time.
    if (playerbench::spawnQuiet({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, path("source"), path("game")}) != 0) {
        std::fprintf(stderr, "packing failed\n");
        return 1;
    }
    playerbench::writeFile(dir / "input.jsonl", "{\"t\": 0.5, \"key\": 14}\n");

    const auto start = std::chrono::steady_clock::now();
    // spawnQuiet waits for the player to exit, so the time covers its start-up and shutdown too.
    // The --time value grows with the number of lines.
    const int status = playerbench::spawnQuiet({KOVA_PLAYER, "--game", path("game"), "--writable", path("writable"),
                                                "--headless", "--fixed-step", "--input", path("input.jsonl"),
                                                "--time", std::to_string(lines), "--dump", path("end.json")});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Parsed into memory before the folder holding it is removed.
    const nlohmann::json end = playerbench::readJson(path("end.json"));
    fs::remove_all(dir);
    // A missing or broken dump parses to a discarded value, so is_object is tested before any
    // lookup. Exit status 0 alone is not enough: a run that ended at 줄 = 1500 of 2000 fails here.
    if (status != 0 || !end.is_object() || end["variables"].value("줄", 0) != lines) {
        std::fprintf(stderr, "the run did not read every line (status %d)\n", status);
        return 1;
    }
    std::printf("%d lines skipped with the held Ctrl: %.2f s wall, %d frames (%d drawn), %.2f s of CPU\n", lines, wall,
                end["frames"].get<int>(), end.value("framesDrawn", 0), end["process"]["cpu"].get<double>());
    return 0;
}
