#pragma once
// A package made from one scene with two short tones, "sound/theme.wav" and "sound/btn.wav", packed
// by the real packer with the engine's standard macro module, for the player's reading tests.
#include <string>

#include "PlayerFixture.h"
#include "engine/media/TestMedia.h"
#include "tools/RunProgram.h"

namespace playertest {

class ReadingPlayerTest : public PlayerTest {
protected:
    void pack(const std::string& scene) {
        write("source/pack.json", "{}");
        write("source/screens/메인.hbx", scene);
        fs::create_directories(dir_.path("source/sound"));
        testing_support::writeToneWav(dir_.path("source/sound/theme.wav"), 3.0);
        testing_support::writeToneWav(dir_.path("source/sound/btn.wav"), 0.3);
        auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
        ASSERT_EQ(packed.status, 0) << packed.err;
    }
};

}  // namespace playertest
