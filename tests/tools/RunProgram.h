/*
 * Runs a program through the shell and returns its exit status with both output streams kept
 * apart. Standard output is read from a pipe, while standard error goes to a temporary file that
 * is read and removed once the program has ended.
 */
#pragma once
// Runs one of the tools as a program and gives back its exit status and output.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace toolstest {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string out, err;
};

// Between single quotes the shell takes every character literally except the quote itself, so a
// quote closes the text, adds an escaped one and opens it again.
inline std::string shellQuoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string errFile = (std::filesystem::temp_directory_path() / "kova-tools-stderr-XXXXXX").string();
    int fd = ::mkstemp(errFile.data());
    if (fd >= 0) ::close(fd);
    std::string cmd = shellQuoted(program);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    cmd += " 2>" + shellQuoted(errFile);
    ProgramRun run;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
    // pclose waits for the program to end, so the error file is complete when it is read below.
    int st = ::pclose(p);
    if (WIFEXITED(st)) run.status = WEXITSTATUS(st);
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errFile);
    return run;
}

}  // namespace toolstest
