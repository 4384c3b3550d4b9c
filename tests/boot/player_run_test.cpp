// The player end to end on tiny packaged games: what runs, the game clock, the dump.
#include <span>

#include "PlayerFixture.h"
#include "engine/image/Image.h"

using namespace playertest;

namespace {

const char* kTitle =
    "#hbc 1\nbody\n  set a = 1\n  set 이름 = \"가나\"\n  call 대기(시간=1)\n  set b = a + 1\n"
    "  call 로그(텍스트=\"그 장면의 끝\")\n  call 대기(시간=30)\nend\n";

}  // namespace

TEST_F(PlayerTest, AnExportedBuildRunsItsTitleSceneAndDumpsTheRun) {
    package(kTitle, true, "시험 제목");
    PlayerResult r = run({"--time", "3", "--clock", "1700000000"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    const json& d = r.dump;
    EXPECT_EQ(d["globals"]["PROJ_TITLE"], "시험 제목");
    EXPECT_EQ(d["globals"]["IS_RELEASE"], true);
    EXPECT_EQ(d["globals"]["WIN_WIDTH"], 1280);
    EXPECT_EQ(d["globals"]["WIN_HEIGHT"], 720);
    EXPECT_EQ(d["window"]["width"], 1280);  // resized to the project record's size
    EXPECT_EQ(d["variables"]["a"], 1);
    EXPECT_EQ(d["variables"]["b"], 2);
    EXPECT_EQ(d["variables"]["이름"], "가나");
    EXPECT_TRUE(r.contains("그 장면의 끝")) << r.err;
    // The half-second wait is game time: 2.5 s of frames after it.
    EXPECT_NEAR(d["time"].get<double>(), 3.0, 1e-3);
    EXPECT_EQ(d["frames"], 150);
    EXPECT_NEAR(d["wallClock"].get<double>(), 1700000003.0, 1e-3);
    // The title scene's thread sleeps in its second wait.
    ASSERT_EQ(d["threads"].size(), 1u);
    const json& t = d["threads"][0];
    EXPECT_EQ(t["macro"], "scene/hbx_uN7Azg__");
    EXPECT_EQ(t["at"]["macro"], "대기");
    EXPECT_EQ(t["frames"][0]["instruction"], 6);
    EXPECT_NEAR(t["sleep"].get<double>(), 30 - 1.5, 1e-3);
    // The game's scene replaced the remote screen's log panel.
    EXPECT_EQ(d["remote"]["current"], false);
}

TEST_F(PlayerTest, TheTimeLimitCountsTheWaitBeforeTheScene) {
    package(kTitle);
    struct Case {
        const char* time;
        bool b;
    };
    // b is set one second after the scene starts, which is half a second after the start.
    for (const Case& c : {Case{"1.4", false}, Case{"1.6", true}}) {
        PlayerResult r = run({"--time", c.time});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.dump["variables"].contains("b"), c.b) << c.time;
    }
}

TEST_F(PlayerTest, SceneOptionRunsAnotherSceneInPlaceOfTheTitle) {
    package(kTitle);
    write("game/src/scene/hbx_other.hbc", "#hbc 1\nbody\n  set other = 1\nend\n");
    PlayerResult r = run({"--time", "1", "--scene", "둘.hbx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["variables"]["other"], 1);
    EXPECT_FALSE(r.dump["variables"].contains("a"));
}

TEST_F(PlayerTest, WithoutDrawingTheSameRunComesOut) {
    package(kTitle);
    PlayerResult drawn = run({"--time", "2"});
    PlayerResult undrawn = run({"--time", "2", "--no-draw"});
    ASSERT_EQ(undrawn.status, 0) << undrawn.err;
    EXPECT_EQ(undrawn.dump["variables"], drawn.dump["variables"]);
    EXPECT_EQ(undrawn.dump["threads"], drawn.dump["threads"]);
    EXPECT_EQ(undrawn.dump["frames"], drawn.dump["frames"]);
    EXPECT_EQ(undrawn.dump["framesDrawn"], 0);
    EXPECT_GT(drawn.dump["framesDrawn"], 0);
}

TEST_F(PlayerTest, AnExportedStartShowsBlackUntilTheGamesFirstFrameAndADevelopmentStartTheRemoteScreen) {
    // Exported: the window is cleared, never drawn, before the first frame; the scene has run by then.
    package(kTitle);
    inputScript({{{"t", 0}, {"dump", dir_.path("start.json")}}, {{"t", 0}, {"screenshot", dir_.path("start.png")}}});
    PlayerResult r = run({"--time", "0.55", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    const json start = json::parse(read("start.json"), nullptr, false);
    ASSERT_TRUE(start.is_object()) << r.err;
    EXPECT_EQ(start["frames"], 0);
    EXPECT_EQ(start["framesDrawn"], 0);
    EXPECT_EQ(start["remote"]["draws"], 0);
    EXPECT_TRUE(start["process"]["firstDrawnAt"].is_number()) << "the black window is shown at once";
    EXPECT_EQ(start["variables"]["a"], 1);
    EXPECT_TRUE(start["nodes"].empty());
    const std::string shot = read("start.png");
    std::string error;
    auto image = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(shot.data()), shot.size()), error);
    ASSERT_TRUE(image) << error;
    size_t lit = 0;
    for (size_t i = 0; i < image->pixels.size(); i += 4)
        lit += image->pixels[i] || image->pixels[i + 1] || image->pixels[i + 2];
    EXPECT_EQ(lit, 0u) << "of " << image->width << " x " << image->height;
    // The first frames are the game's.
    EXPECT_EQ(r.dump["frames"], 3);
    EXPECT_GE(r.dump["framesDrawn"], 1);
    EXPECT_EQ(r.dump["remote"]["draws"], 0);

    // Development: the remote screen is drawn at once, before the first frame.
    fs::remove(dir_.path("game/src/_export_execute_.json"));
    PlayerResult dev = run({"--time", "0"});
    ASSERT_EQ(dev.status, 0) << dev.err;
    EXPECT_EQ(dev.dump["frames"], 0);
    EXPECT_EQ(dev.dump["framesDrawn"], 1);
    EXPECT_EQ(dev.dump["remote"]["draws"], 1);
}

TEST_F(PlayerTest, TheFrameAfterABlockingWaitDoesNotCarryIt) {
    // In real time: the button runs the scene after the half-second wait; the scene sleeps 0.24 s.
    // Were the wait carried into the next frame (a quarter of a second at most), the sleep would end
    // at once; some hundredths of a second of game time later it is still on.
    package("#hbc 1\nbody\n  call 대기(시간=0.24)\n  set b = 1\nend\n", false);
    inputScript({{{"t", 0.05}, {"tap", {400, 400}}}});
    std::string dumpFile = dir_.path("dump.json");
    PlayerResult r = run({"--game", game(), "--writable", writable(), "--headless", "--dump", dumpFile, "--time", "0.62",
                          "--input", dir_.path("input.jsonl")},
                         false);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    EXPECT_EQ(r.dump["threads"].size(), 1u) << r.dump.dump();
    EXPECT_FALSE(r.dump["variables"].contains("b"));
}

TEST_F(PlayerTest, AnExportedBuildOpensModulesOnlyFromItsPackage) {
    // The package has no title scene; the writable folder has one, as the tool link would store it.
    package("");
    write("writable/scene/hbx_uN7Azg__.hbc", "#hbc 1\nbody\n  set stored = 1\nend\n");
    PlayerResult exported = run({"--time", "1"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_FALSE(exported.dump["variables"].contains("stored"));

    // A development build runs it from there when the remote screen's button is pressed.
    fs::remove(dir_.path("game/src/_export_execute_.json"));
    inputScript({{{"t", 0.1}, {"tap", {400, 400}}}});
    PlayerResult development = run({"--time", "1", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(development.status, 0) << development.err;
    EXPECT_EQ(development.dump["variables"]["stored"], 1);
}

TEST_F(PlayerTest, RunSceneLogsItsFailureLineOnlyWhenAStepFails) {
    struct Case {
        const char* name;
        bool projectRecord, titleModule;
        bool failureLine, ran;
    };
    const Case cases[] = {
        {"a step fails: no project record", false, true, true, false},
        {"no module provides the scene", true, false, false, false},
        {"the scene runs", true, true, false, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(game());
        package(c.titleModule ? "#hbc 1\nbody\n  set ran = 1\nend\n" : "");
        if (!c.projectRecord) fs::remove(dir_.path("game/src/ProjectInfo.json"));
        PlayerResult r = run({"--time", "1"});
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        const json& lines = r.dump["remote"]["lines"];
        // The panel keeps the first 50 bytes of the line.
        const std::string line = std::string("저장된 메인 씬이 없습니다 : \"scene/hbx_uN7Azg__\"").substr(0, 50);
        bool logged = std::find(lines.begin(), lines.end(), line) != lines.end();
        EXPECT_EQ(logged, c.failureLine) << c.name << lines.dump();
        EXPECT_EQ(r.contains("run-scene sequence for scene/hbx_uN7Azg__ failed: no project record"), c.failureLine)
            << c.name << r.err;
        EXPECT_EQ(r.dump["variables"].contains("ran"), c.ran) << c.name;
        // The sequence that failed stopped before it forgot the log panel.
        EXPECT_EQ(r.dump["remote"]["current"], c.failureLine) << c.name;
    }
}
