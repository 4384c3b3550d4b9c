// The outcome of a slot write comes back at the frame after it finishes, whether the frames draw or
// not: a failed save says so while the run goes on, not when it ends.
#include "PlayerFixture.h"

using namespace playertest;

namespace {

const char* kSaveThenLog =
    "#hbc 1\nbody\n  call 저장(번호=1)\n  call 대기(시간=1)\n  call 로그(텍스트=\"그 뒤의 줄\")\n"
    "  call 대기(시간=30)\nend\n";

}  // namespace

TEST_F(PlayerTest, AFailedSlotWriteIsToldBeforeTheRunGoesOn) {
    package(kSaveThenLog);
    write("game/src/libdef.hbx.hbc", std::string(kLibdef) + "macro 저장\n  handler HBX_SAVE\nend\n");
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "not drawn");
        // A regular file where the slots' folder should be.
        fs::remove_all(writable());
        write("writable/save", "not a folder");
        // Frames in real time, as a player runs.
        std::vector<std::string> args{"--game", game(), "--writable", writable(), "--headless", "--time", "2.5",
                                      "--dump", dir_.path("dump.json")};
        if (!drawn) args.push_back("--no-draw");
        PlayerResult r = run(args, false);
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t failed = r.err.find("저장 1: "), after = r.err.find("그 뒤의 줄");
        ASSERT_NE(failed, std::string::npos) << r.err;
        ASSERT_NE(after, std::string::npos) << r.err;
        EXPECT_LT(failed, after) << r.err;
    }
}
