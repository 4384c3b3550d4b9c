/*
 * Checks where log lines end up: in an installed sink, in that sink when several threads log at
 * once, and on standard error when there is none. The sink is one setting shared by the whole
 * program, so every test puts its own in place, through LogCapture or setLogSink(), and has the
 * former one back before it ends.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "LogCapture.h"
#include "TempFolder.h"

namespace {

using testing_support::LogCapture;

TEST(Log, LinesReachTheInstalledSinkWithoutTheirNewline) {
    std::vector<std::string> outer;
    base::LogSink previous = base::setLogSink([&](std::string_view l) { outer.emplace_back(l); });
    {
        LogCapture capture;
        base::logLine("첫 줄\n");
        base::logf("picture %s cannot be loaded: %d", "bg.png", 3);
        base::logf("%s", std::string(5000, 'x').c_str());
        ASSERT_EQ(capture.lines().size(), 3u);
        EXPECT_EQ(capture.lines()[0], "첫 줄");
        EXPECT_EQ(capture.lines()[1], "picture bg.png cannot be loaded: 3");
        EXPECT_EQ(capture.lines()[2].size(), 5000u);
    }
    base::logLine("after");  // the capture gave the sink back
    // The sink holds a reference to the local vector, so it must be taken out before outer goes
    // away.
    base::setLogSink(std::move(previous));
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

TEST(Log, LinesFromWorkerThreadsArriveWhole) {
    LogCapture capture;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) base::logf("worker %d line %d", t, i);
        });
    for (auto& w : workers) w.join();
    ASSERT_EQ(capture.lines().size(), 800u);
    // rfind with position 0 can match only at the start, so a line broken into by another thread's
    // text fails here.
    for (const auto& l : capture.lines()) EXPECT_EQ(l.rfind("worker ", 0), 0u) << l;
}

// Without a sink the line goes to standard error whole: a NUL does not end it there.
TEST(Log, ATextHoldingANulIsPrintedWholeWithTheNulEscaped) {
    testing_support::TempFolder dir;
    const std::string file = dir.path("stderr.txt");
    base::LogSink previous = base::setLogSink({});
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    // The length is given because a plain literal would end at the first NUL: 6 bytes for the two
    // syllables, 5 up to the second NUL, 4 for the space and last syllable, 1 for the newline.
    base::logLine(std::string_view("이름 a\0b\0 끝\n", 16));
    base::logf("%s", "plain");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    base::setLogSink(std::move(previous));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "이름 a\\x00b\\x00 끝\nplain\n");
}

}  // namespace
