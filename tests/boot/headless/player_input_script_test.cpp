// The input feeder: which engine events each script action becomes, frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "boot/headless/InputScript.h"

namespace {

// Records events as text, one frame's events per entry; window points map to design points as a
// 1280 x 720 window shows a 1280 x 720 design (y flipped).
class Recorder : public boot::InputSink {
public:
    // Holds the events of one frame only: the loops that drive the feeder clear it before each
    // beforeFrame() and copy it afterwards.
    std::vector<std::string> events;
    // Scripts give points from the top of the window and the design counts from the bottom, so a
    // tap at [10, 20] is expected at 10,700.
    engine::Vec2 toDesign(engine::Vec2 w) override { return {w.x, 720 - w.y}; }
    void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& ts) override {
        // The phase's number is the index here, so these names must stand in the order of the
        // enum; the same holds for the mouse actions below.
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        std::string s = std::string("touch ") + names[static_cast<int>(phase)];
        for (const auto& t : ts) s += " " + std::to_string(t.id) + "@" + num(t.x) + "," + num(t.y);
        events.push_back(s);
    }
    void mouse(const engine::MouseEvent& m) override {
        static const char* names[] = {"down", "up", "move", "scroll"};
        events.push_back(std::string("mouse ") + names[static_cast<int>(m.action)] + " " + std::to_string(m.button) + "@" +
                         num(m.x) + "," + num(m.y) + (m.action == engine::MouseAction::Scroll ? " dy " + num(m.scrollY) : ""));
    }
    void key(const engine::KeyEvent& k) override {
        events.push_back("key " + std::to_string(static_cast<int>(k.code)) + (k.pressed ? " down" : " up"));
    }
    void screenshot(const std::string& f) override { events.push_back("screenshot " + f); }
    void dump(const std::string& f) override { events.push_back("dump " + f); }
    // Rounds to a whole number, so that tiny float errors in a computed position do not break the
    // text comparison.
    static std::string num(float v) {
        std::string s = std::to_string(static_cast<int>(std::lround(v)));
        return s;
    }
};

// Parses the script and plays it at 60 frames a second, giving one list of events per frame, empty
// where nothing happened. The frame times are 0, 0.0167, 0.033 and so on, and a line comes in the
// first frame whose time has reached its own.
std::vector<std::vector<std::string>> feed(const std::string& script, int frames) {
    auto parsed = boot::parseInputScript(script);
    // The message is built only when the check fails; on success the variant holds the commands,
    // and asking it for a string would throw.
    EXPECT_TRUE(std::holds_alternative<std::vector<boot::InputCommand>>(parsed)) << std::get<std::string>(parsed);
    boot::InputFeeder feeder(std::get<std::vector<boot::InputCommand>>(parsed));
    Recorder r;
    std::vector<std::vector<std::string>> out;
    for (int f = 0; f < frames; ++f) {
        r.events.clear();
        feeder.beforeFrame(f / 60.0, r);
        out.push_back(r.events);
    }
    return out;
}

using Frames = std::vector<std::vector<std::string>>;

}  // namespace

TEST(InputFeeder, PointerActionsBecomeMouseEventsAndTouchZero) {
    struct Case {
        const char* name;
        std::string script;
        Frames frames;
    };
    // Traced for press, move and release: the times 0, 0.01 and 0.02 fall due in frames 0, 1 and
    // 2, although the script lists the release first. In the wheel case the button goes down in
    // frame 1 and its release is left for frame 2, where the wheel line at 0.03 is due as well;
    // the release comes before it. Button -1 stands for no button in moves and scrolls.
    const Case cases[] = {
        {"a tap presses now and releases the next frame", R"({"t": 0, "tap": [10, 20]})",
         {{"mouse down 0@10,700", "touch began 0@10,700"}, {"mouse up 0@10,700", "touch ended 0@10,700"}, {}}},
        {"a drag moves through its points, then lifts", R"({"t": 0, "drag": [[0, 0], [5, 5], [9, 9]]})",
         {{"mouse down 0@0,720", "touch began 0@0,720"},
          {"mouse move -1@5,715", "touch moved 0@5,715"},
          {"mouse move -1@9,711", "touch moved 0@9,711"},
          {"mouse up 0@9,711", "touch ended 0@9,711"}}},
        {"press, move and release as written, in the order due",
         "{\"t\": 0.02, \"release\": [3, 3]}\n{\"t\": 0, \"press\": [1, 1]}\n{\"t\": 0.01, \"move\": [2, 2]}",
         {{"mouse down 0@1,719", "touch began 0@1,719"},
          {"mouse move -1@2,718", "touch moved 0@2,718"},
          {"mouse up 0@3,717", "touch ended 0@3,717"}}},
        {"a move without the button held moves only the mouse", R"({"t": 0, "move": [4, 4]})",
         {{"mouse move -1@4,716"}}},
        {"the right button and the wheel act where the mouse was left",
         "{\"t\": 0, \"move\": [7, 7]}\n{\"t\": 0.01, \"button\": 1}\n{\"t\": 0.03, \"wheel\": -2}",
         {{"mouse move -1@7,713"}, {"mouse down 1@7,713"}, {"mouse up 1@7,713", "mouse scroll -1@7,713 dy -2"}}},
        {"keys, screenshots and dumps", "{\"t\": 0, \"key\": 6}\n{\"t\": 0, \"keyup\": 6}\n{\"t\": 0.01, \"screenshot\": \"a.png\"}\n"
                                        "{\"t\": 0.01, \"dump\": \"d.json\"}",
         {{"key 6 down", "key 6 up"}, {"screenshot a.png", "dump d.json"}}},
    };
    // Runs just as many frames as the case lists, so a case that must prove nothing follows needs
    // an empty frame at its end, as the tap has.
    for (const Case& c : cases) EXPECT_EQ(feed(c.script, static_cast<int>(c.frames.size())), c.frames) << c.name;
}

TEST(InputFeeder, APinchSpreadsTwoFingersAboutTheirMiddle) {
    // The middle is 150 and each finger starts 50 away from it. Scale 2 ends 100 away, at 50 and
    // 250; halfway, at scale 1.5, they are 75 away, at 75 and 225. The fingers use touches 1 and
    // 2, apart from the pointer's touch 0, and no mouse event goes with them. Frame 12 is read
    // below, so kPinchFrames must be at least 10.
    Frames frames = feed(R"({"t": 0, "pinch": [[100, 100], [200, 100], 2]})", boot::InputFeeder::kPinchFrames + 3);
    EXPECT_EQ(frames[0], std::vector<std::string>{"touch began 1@100,620 2@200,620"});
    EXPECT_EQ(frames[5], std::vector<std::string>{"touch moved 1@75,620 2@225,620"});
    EXPECT_EQ(frames[10], std::vector<std::string>{"touch moved 1@50,620 2@250,620"});
    EXPECT_EQ(frames[11], std::vector<std::string>{"touch ended 1@50,620 2@250,620"});
    EXPECT_TRUE(frames[12].empty());
}

// A thread that reaches instruction 5 of "story" at frame 3 and stays there: the line waiting for it
// comes then, the "after" lines count from the line before them, and a line waiting for an
// instruction never reached holds every line after it.
TEST(InputFeeder, ReachAndAfterLinesWaitForTheThreadAndTheLineBefore) {
    struct Story : Recorder {
        int frame = 0;
        bool reached(const std::string& macro, int instruction) override {
            // Up to instruction 4 before frame 3 and up to 5 from then on; 6 is never reached,
            // which keeps the fourth line waiting for good.
            return macro == "story" && instruction <= (frame >= 3 ? 5 : 4);
        }
    };
    auto parsed = boot::parseInputScript(
        "{\"reach\": [\"story\", 5], \"dump\": \"at5.json\"}\n"
        "{\"after\": 0.02, \"key\": 6}\n"
        "{\"after\": 0.01, \"key\": 8}\n"
        "{\"reach\": [\"story\", 6], \"dump\": \"never.json\"}\n"
        "{\"t\": 0, \"key\": 7}\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<boot::InputCommand>>(parsed)) << std::get<std::string>(parsed);
    boot::InputFeeder feeder(std::get<std::vector<boot::InputCommand>>(parsed));
    Story s;
    Frames frames;
    // The story's own frame is the loop counter, so what reached() answers and the time given to
    // the feeder move on together, 0.01 s a frame.
    for (; s.frame < 9; ++s.frame) {
        s.events.clear();
        feeder.beforeFrame(s.frame / 100.0, s);
        frames.push_back(s.events);
    }
    // The dump comes in frame 3, key 6 follows 0.02 s later in frame 5, and key 8 another 0.01 s
    // later in frame 6. Key 7 was due at time 0 but stands behind the line that never comes, so it
    // is not sent and the feeder is not done.
    EXPECT_EQ(frames, (Frames{{}, {}, {}, {"dump at5.json"}, {}, {"key 6 down"}, {"key 8 down"}, {}, {}}));
    EXPECT_FALSE(feeder.done());

    // Refused in turn: a reach without an instruction, with an empty macro name, with instruction
    // 0, and with no action to do; a negative wait; and a line with two conditions at once, "t"
    // with "after" or "reach" with "after".
    for (const char* bad : {R"({"reach": ["story"], "dump": "a"})", R"({"reach": ["", 3], "dump": "a"})",
                            R"({"reach": ["story", 0], "dump": "a"})", R"({"reach": ["story", 2]})",
                            R"({"after": -1, "dump": "a"})", R"({"t": 0, "after": 1, "dump": "a"})",
                            R"({"reach": ["story", 2], "after": 1, "dump": "a"})"}) {
        auto r = boot::parseInputScript(bad);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << bad;
        // The error has to begin with the number of the line at fault, which is 1 for these
        // one-line scripts.
        EXPECT_EQ(std::get<std::string>(r).rfind("input script line 1: ", 0), 0u) << std::get<std::string>(r);
    }
}
