#pragma once
// Benchmarks that run a program, the player or themselves again: a process started with its output
// thrown away, shared or captured, and the JSON files the player's runs leave behind.
#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace playerbench {

// Where a started process's standard output and error go.
enum class Output {
    Discarded,  // both to /dev/null
    Inherited,  // both to this program's own
    Captured,   // its standard output into a pipe, read with `readToEnd`; its error as this program's
};

struct Started {
    pid_t pid = -1;     // -1: it could not start
    int captured = -1;  // the pipe's reading end with Output::Captured
};

// Starts `path` with the arguments `all`, the first of them the name it is given; `spawning` runs
// just before the process is made.
inline Started start(const std::string& path, std::vector<std::string> all, Output output,
                     const std::function<void()>& spawning = {}) {
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output == Output::Captured && pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::Discarded) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else if (output == Output::Captured) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    }
    Started started;
    if (spawning) spawning();
    const int rc = posix_spawn(&started.pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (rc != 0) {
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        return {};
    }
    started.captured = pipeEnds[0];
    return started;
}

// Everything the process writes to a captured output, until it closes it; closes the pipe.
inline std::string readToEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Waits for the process's end; its exit status, or -1 when it did not exit.
inline int exitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program (the first argument) without its output; its process id, or -1 when it could
// not start. `spawning` runs just before the process is made.
inline pid_t startQuiet(std::vector<std::string> all, const std::function<void()>& spawning = {}) {
    const std::string path = all.empty() ? std::string() : all[0];
    return start(path, std::move(all), Output::Discarded, spawning).pid;
}

// Runs the program to its end, without its output; its exit status, or -1 when it could not start
// or did not exit.
inline int spawnQuiet(std::vector<std::string> all, const std::function<void()>& spawning = {}) {
    const pid_t pid = startQuiet(std::move(all), spawning);
    return pid < 0 ? -1 : exitStatus(pid);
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
