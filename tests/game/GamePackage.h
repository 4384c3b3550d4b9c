#pragma once
// The real game folder packed by the real kova-pack into a folder of the test, and the real player
// run on that package headless in fixed steps.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ScreenModules.h"
#include "TempFolder.h"

extern char** environ;

namespace screentest {

using json = nlohmann::json;

struct PlayRun {
    int status = -1;
    std::string out;  // standard error and output together
    json dump;        // null when none was written
};

inline PlayRun spawnAndWait(std::vector<std::string> all, const std::string& outFile, const std::string& dumpFile = "") {
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    PlayRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readFile(outFile);
    if (!dumpFile.empty() && fs::exists(dumpFile)) r.dump = json::parse(readFile(dumpFile), nullptr, false);
    return r;
}

class GamePackage : public ::testing::Test {
protected:
    testing_support::TempFolder dir_;
    std::string package() const { return dir_.path("package"); }
    std::string writable() const { return dir_.path("writable"); }

    // kova-pack --libdef libdef.hbx [--media PLACEHOLDERS] game/ PACKAGE, or a failed test.
    void pack(bool withPlaceholders = false) {
        std::vector<std::string> args{KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE};
        if (withPlaceholders) {
            PlayRun made = spawnAndWait({KOVA_PLACEHOLDERS, (gameFolder() / "media.list").string(), dir_.path("placeholders")},
                                        dir_.path("placeholders.txt"));
            ASSERT_EQ(made.status, 0) << made.out;
            args.insert(args.end(), {"--media", dir_.path("placeholders")});
        }
        args.insert(args.end(), {gameFolder().string(), package()});
        PlayRun r = spawnAndWait(args, dir_.path("pack.txt"));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    json packagedJson(const std::string& relative) const {
        return json::parse(readFile(fs::path(package()) / relative), nullptr, false);
    }
    std::string packagedScene(const std::string& logical) const {
        json files = packagedJson("src/files.json");
        if (!files.contains("scene/" + logical)) return "";
        return readFile(fs::path(package()) / "src" / files["scene/" + logical].get<std::string>());
    }
    void writeWritable(const std::string& relative, const std::string& text) const {
        fs::path p = fs::path(writable()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // The player on the package, headless in fixed steps, until game time `seconds`; `extra` adds
    // options such as the scene to start.
    PlayRun play(double seconds, const std::vector<json>& input = {}, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args{KOVA_PLAYER,  "--game",    package(),         "--writable",
                                      writable(),   "--headless", "--fixed-step",   "--no-draw",
                                      "--time",     std::to_string(seconds), "--dump", dir_.path("dump.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!input.empty()) {
            std::string text;
            for (const auto& l : input) text += l.dump() + "\n";
            std::ofstream(dir_.path("input.jsonl")) << text;
            args.insert(args.end(), {"--input", dir_.path("input.jsonl")});
        }
        fs::remove(dir_.path("dump.json"));
        return spawnAndWait(args, dir_.path("player.txt"), dir_.path("dump.json"));
    }
};

// A node of a player's dump by its id, or null.
inline const json* node(const json& dump, const std::string& id) {
    if (!dump.is_object()) return nullptr;
    for (const auto& n : dump["nodes"])
        if (n["id"] == id) return &n;
    return nullptr;
}

}  // namespace screentest
