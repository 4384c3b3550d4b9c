// What the game's library does each time the title opens it: skip mode ended, the title threads an
// earlier run left parked ended, auto-read started again when the player left it on. The real
// module "KovaLib.hbc" is opened by a stand-in title through "스크립트", as the game's title does.
#include <fstream>
#include <sstream>

#include "PictureCommandFixture.h"
#include "api/Api.h"
#include "lib/KovaLib.h"

namespace {

class TitleRun : public commandtest::PictureCommandTest {
protected:
    void SetUp() override {
        PictureCommandTest::SetUp();
        std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/game/module/KovaLib.hbc", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files["KovaLib.hbc"] = text.str();
        vm().hooks.openLibrary = [this](vm::Machine&, const std::string&, bool first) {
            if (!game) game = kovalib::makeKovaLib(library());
            game->open(first);
        };
        module("title.hbx",
               "body\n  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n  set 타이틀 = 타이틀 + 1\n"
               "  call 멈춤\n  label 시작\n  call 대기(시간=100)\nend\n");
        module("elsewhere.hbx", "body\n  call 멈춤\nend\n");
    }
    // Live threads whose innermost frame is the given body.
    int threadsIn(const std::string& macro) const {
        int n = 0;
        for (const auto& t : const_cast<TitleRun*>(this)->vm().loops())
            if (t->alive && !t->frames.empty() && t->frames.back().macro == macro) ++n;
        return n;
    }
    std::unique_ptr<commands::ReplacementLibrary> game;
};

TEST_F(TitleRun, SkipModeEndsAtEveryRun) {
    run("title.hbx");
    runBody("  set $skipping = 1\n  call 빨리감기시작\n  call 스크립트(파일명=\"title.hbx\")\n");
    EXPECT_EQ(num("타이틀"), 2);
    EXPECT_EQ(num("$skipping"), 0);
    // fast skip would let a click wait go within a few frames
    runBody("  call 클릭대기\n  set 넘어감 = 1\n");
    frames(20);
    EXPECT_EQ(var("넘어감"), vm::Value()) << "fast skip still runs";
}

TEST_F(TitleRun, AtMostOneTitleThreadStaysParked) {
    run("title.hbx");
    run("elsewhere.hbx");
    vm().GotoBookmarkNewCall("시작");  // a thread sleeping in the title's body is not parked
    for (int i = 0; i < 3; ++i) {
        runBody("  call 스크립트(파일명=\"title.hbx\")\n");
        EXPECT_EQ(threadsIn("title.hbx"), 1) << "run " << i + 2;
    }
    EXPECT_EQ(num("타이틀"), 4);
    int sleeping = 0;
    for (const auto& t : vm().loops())
        if (t->alive && t->sleep > 0 && !t->frames.empty() && t->frames.front().macro == "title.hbx") ++sleeping;
    EXPECT_EQ(sleeping, 1);
    EXPECT_EQ(threadsIn("elsewhere.hbx"), 1) << "a thread parked in another scene was ended";
}

TEST_F(TitleRun, AutoReadStartsWhenThePlayerLeftItOn) {
    struct Case {
        double on, automode;
        std::optional<double> delay;
    } cases[] = {{1, 50, 1.0}, {1, 100, 2.0}, {1, 2, 0.1}, {0, 50, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.automode));
        api().AutoreadSpeed.reset();
        vm().assign("$오토여부", c.on);
        vm().assign("$automode", c.automode);
        run("title.hbx");
        EXPECT_EQ(api().AutoreadSpeed, c.delay);
    }
}

}  // namespace

// The ending's unlock is written out as it is set; other persistent changes wait for the flush.
TEST_F(TitleRun, TheGalleryUnlockIsWrittenOutAtOnce) {
    std::vector<std::string> events;
    vm().hooks.VarSave = [&](const std::string& name, const vm::Value&) { events.push_back("save " + name); };
    vm().hooks.VarFlush = [&] { events.push_back("flush"); };
    run("title.hbx");
    run("title.hbx");  // a second run wraps the store once
    events.clear();
    runBody("  set $bgm = 0.5\n  set $gameend = 1\n  set $gameend = 1\n");
    EXPECT_EQ(events, (std::vector<std::string>{"save $bgm", "save $gameend", "flush"}));
}
