// Every test program runs headless: a real GL context on the offscreen driver, a dummy audio device.
// Test servers write to peers that may already have closed (a client refusing a certificate): that
// write fails with EPIPE rather than ending the program. The player fixture (tests/boot) starts
// the player with the default back, as a user's shell does.
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
