#pragma once
// A tiny packaged game written by the test (the layout of boot/ProjectInfo.h), and the real `kova`
// program run on it headless in fixed steps, its standard error and its dump read back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempFolder.h"

extern char** environ;

namespace playertest {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The two command macros the test scenes use, as the standard macro module binds them.
inline const char* kLibdef =
    "#hbc 1\nmacro 대기\n  handler HBX_WAIT\nend\nmacro 로그\n  handler HBX_LOG\nend\n";

struct PlayerResult {
    int status = -1;
    std::string err;  // standard error and output
    json dump;  // null when no dump was written
    bool contains(const std::string& part) const { return err.find(part) != std::string::npos; }
};

class PlayerTest : public ::testing::Test {
protected:
    testing_support::TempFolder dir_;
    std::string game() const { return dir_.path("game"); }
    std::string writable() const { return dir_.path("writable"); }

    void write(const std::string& relative, const std::string& text) const {
        fs::path p = fs::path(dir_.path()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(fs::path(dir_.path()) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A package with its records, the standard macro module and the title scene's module;
    // exported (with the export marker) unless told otherwise.
    void package(const std::string& titleScene, bool exported = true, const std::string& title = "시험") {
        write("game/src/files.json", R"({"scene/메인.hbx": "scene/hbx_uN7Azg__.hbc", "scene/둘.hbx": "scene/hbx_other.hbc"})");
        write("game/src/images.json", "{}");
        write("game/src/ProjectInfo.json", R"({"width": 1280, "height": 720, "fullscreen": false})");
        if (exported) write("game/src/_export_execute_.json", json({{"title", title}}).dump());
        write("game/src/libdef.hbx.hbc", kLibdef);
        if (!titleScene.empty()) write("game/src/scene/hbx_uN7Azg__.hbc", titleScene);
    }
    void inputScript(const std::vector<json>& lines) const {
        std::string text;
        for (const auto& l : lines) text += l.dump() + "\n";
        write("input.jsonl", text);
    }

    // Runs kova --game GAME --writable WRITABLE --headless --fixed-step --dump FILE (and the tool link
    // on loopback, on a free port unless the arguments name one) plus the arguments.
    PlayerResult run(std::vector<std::string> args, bool standard = true) const { return finish(start(std::move(args), standard)); }

    // The same, without waiting: finish() waits for the player and reads what it left.
    pid_t start(std::vector<std::string> args, bool standard = true) const {
        fs::remove(dir_.path("dump.json"));
        std::string errFile = dir_.path("stderr.txt");
        std::vector<std::string> all{KOVA_PLAYER};
        if (standard)
            for (const std::string& a : {std::string("--game"), game(), std::string("--writable"), writable(),
                                         std::string("--headless"), std::string("--fixed-step"), std::string("--dump"),
                                         dir_.path("dump.json")})
                all.push_back(a);
        // The tool link of a development build announces and listens on loopback only.
        for (const char* a : {"--broadcast", "127.0.0.1"}) all.push_back(a);
        if (std::find(args.begin(), args.end(), "--tool-port") == args.end())
            for (const char* a : {"--tool-port", "0"}) all.push_back(a);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);  // the printed message box goes to standard output
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The test program ignores SIGPIPE; the player starts with the default, as from a shell.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    PlayerResult finish(pid_t pid) const {
        PlayerResult r;
        if (pid > 0) {
            int st = 0;
            waitpid(pid, &st, 0);
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        r.err = read("stderr.txt");
        if (fs::exists(dir_.path("dump.json"))) r.dump = json::parse(read("dump.json"), nullptr, false);
        return r;
    }
};

}  // namespace playertest
