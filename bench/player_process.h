#pragma once
// Benchmarks that run the player program: a process started with its output thrown away, and the
// JSON files its runs leave behind.
#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace playerbench {

// Starts the program (the first argument) without its output; its process id, or -1 when it could
// not start. `spawning` runs just before the process is made.
inline pid_t startQuiet(std::vector<std::string> all, const std::function<void()>& spawning = {}) {
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (spawning) spawning();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs the program to its end, without its output; its exit status, or -1 when it could not start
// or did not exit.
inline int spawnQuiet(std::vector<std::string> all, const std::function<void()>& spawning = {}) {
    const pid_t pid = startQuiet(std::move(all), spawning);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file with its folders made first.
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder under /tmp named after the benchmark; empty when it cannot be made.
inline std::filesystem::path scratchFolder(const std::string& name) {
    std::string pattern = "/tmp/kova-bench-" + name + "-XXXXXX";
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The file's JSON; discarded when it is missing or broken.
inline nlohmann::json readJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace playerbench
