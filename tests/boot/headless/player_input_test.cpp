// The input script through the real player: taps reach the remote screen's touch log and buttons,
// screenshots read the screen back, a script that cannot be used stops the start.
#include "PlayerFixture.h"

#include <span>

#include "engine/image/Image.h"

using namespace playertest;

// The script's steps are spaced in time so that the dump at 0.3 catches the screen after the
// crash-report tap and before the tap at 0.4 starts the title scene; the run's final dump then
// shows the state after it.
TEST_F(PlayerTest, TapsReachTheRemoteScreen) {
    package("#hbc 1\nbody\n  set ran = 1\nend\n", false);
    // Window pixels from the top-left; the log shows engine coordinates from the bottom-left of 800 x 600.
    inputScript({{{"t", 0.1}, {"tap", {100, 200}}},
                 {{"t", 0.2}, {"tap", {400, 450}}},  // the crash-report button
                 {{"t", 0.3}, {"dump", dir_.path("before.json")}},
                 {{"t", 0.4}, {"tap", {400, 400}}}});  // the button that runs the title scene
    PlayerResult r = run({"--time", "1.5", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    json before = json::parse(read("before.json"));
    // Height is flipped within the 600-pixel window: a tap at y 200 is logged as 600 - 200 = 400,
    // and one at y 450 as 150. The button's answer follows the position of the tap that pressed
    // it.
    EXPECT_EQ(before["remote"]["lines"], json({"false", "리모트 실행", "리모트 서버 정상 작동", "100 / 400", "400 / 150",
                                               "해당 기능은 아직 지원하지 않습니다."}));
    EXPECT_FALSE(before["variables"].contains("ran"));
    EXPECT_EQ(r.dump["variables"]["ran"], 1);
    EXPECT_EQ(r.dump["remote"]["current"], false);
}

TEST_F(PlayerTest, ScreenshotsShowTheRemoteScreenAlsoWithoutDrawing) {
    package("", false);
    inputScript({{{"t", 0.05}, {"screenshot", dir_.path("shot.png")}}});
    for (const char* mode : {"--fixed-step", "--no-draw"}) {
        // Without this the second mode could pass on the picture left by the first.
        fs::remove(dir_.path("shot.png"));
        PlayerResult r = run({"--time", "0.1", "--input", dir_.path("input.jsonl"), mode});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string png = read("shot.png");
        std::string error;
        auto image = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), error);
        ASSERT_TRUE(image) << mode << ": " << error;
        EXPECT_EQ(image->width, 800);
        EXPECT_EQ(image->height, 600);
        // The title bar's box along the top, lighter than the background below it.
        const uint8_t* bar = image->at(20, 20);
        const uint8_t* background = image->at(20, 580);
        // The channels are added as int, so a sum of up to 765 does not wrap at 255.
        EXPECT_GT(bar[0] + bar[1] + bar[2], background[0] + background[1] + background[2]) << mode;
        // A black background would satisfy the comparison above, so some blue is required as well.
        EXPECT_GT(background[2], 0) << mode;
    }
}

TEST_F(PlayerTest, AnInputScriptThatCannotBeUsedStopsTheStart) {
    package("");
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"[1, 2]", "input script line 2: not a JSON object"},
        {R"({"tap": [1, 2]})", "input script line 2: \"t\" needs seconds, 0 or more"},
        {R"({"t": -1, "tap": [1, 2]})", "input script line 2: \"t\" needs seconds, 0 or more"},
        {R"({"t": 1})", "input script line 2: no action"},
        {R"({"t": 1, "tap": [1, 2], "key": 6})", "input script line 2: one action a line"},
        {R"({"t": 1, "jump": [1, 2]})", "input script line 2: unknown action \"jump\""},
        {R"({"t": 1, "tap": [1]})", "input script line 2: \"tap\" needs [x, y]"},
        {R"({"t": 1, "pinch": [[1, 2], [3, 4], 0]})", "\"pinch\" needs [[x1, y1], [x2, y2], scale] with a scale above 0"},
        {R"({"t": 1, "key": 1000})", "\"key\" needs a key code from 1 to"},
        {R"({"t": 1, "button": 7})", "\"button\" needs a button from 0 to 4"},
        {R"({"t": 1, "screenshot": ""})", "\"screenshot\" needs a file name"},
    };
    for (const Case& c : cases) {
        write("input.jsonl", std::string(R"({"t": 0, "move": [1, 1]})") + "\n" + c.line + "\n");
        PlayerResult r = run({"--time", "1", "--input", dir_.path("input.jsonl")});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_TRUE(r.contains(c.message)) << c.line << "\n" << r.err;
        // Status 1 alone could also come from a run that failed to write an output; the missing
        // dump shows that this one did not get to its end.
        EXPECT_TRUE(r.dump.is_null()) << c.line;
    }
}
