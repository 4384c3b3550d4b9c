// Slots a load cannot restore are refused before anything is torn down: a printed line, a message
// box naming the slot and the fault, the calling thread going on and the game as it was. And the
// other slot commands: 저장체크, 저장삭제 and 스크린샷, and slot numbers that name no folder.
#include <functional>

#include "SlotFixture.h"

namespace {

using commandtest::SlotTest;
using nlohmann::json;

class SlotRefusal : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        saveSlotOne();
        if (HasFatalFailure()) return;
        std::filesystem::copy(slotPath("1"), slotPath("bad"), std::filesystem::copy_options::recursive);
    }
    void editJson(const std::string& file, const std::function<void(json&)>& edit) {
        json j = readJson(slotPath("bad", file));
        edit(j);
        writeText(slotPath("bad", file), j.dump());
    }
    // The game as SetUp left it: its nodes, its waiting story, no load under way.
    void expectUntouched(const std::string& what) {
        EXPECT_NE(api().FindNode("child"), nullptr) << what;
        EXPECT_TRUE(dialog().callstack.pending()) << what;
        EXPECT_EQ(api().FindTimer("KOVA_Load_Clear"), nullptr) << what;
        EXPECT_EQ(num("단계"), 1) << what;
    }
};

TEST_F(SlotRefusal, ABrokenSlotIsRefusedWithTheGameStillRunning) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"no folder", [this] { std::filesystem::remove_all(slotPath("bad")); }, "does not exist"},
        {"a truncated p",
         [this] {
             const std::string p = readText(slotPath("bad", "p"));
             writeText(slotPath("bad", "p"), p.substr(0, p.size() / 2));
         },
         "p: not JSON"},
        {"a missing fns3", [this] { std::filesystem::remove(slotPath("bad", "fns3")); }, "fns3 is missing"},
        {"an unknown kind", [this] { writeText(slotPath("bad", "t0"), R"({"kind":"nope"})"); },
         "unknown callback kind 'nope'"},
        {"a kind of another sort", [this] { writeText(slotPath("bad", "t0"), R"({"kind":"testTap"})"); },
         "is not one for a timer"},
        {"a frame index out of range",
         [this] { editJson("loops", [](json& j) { j[0]["frames"].back()["index"] = 9999; }); },
         "instruction index out of range"},
        {"an orphan node",
         [this] {
             editJson("p", [](json& j) {
                 for (json& n : j["node"])
                     if (n["id"] == "child") n["parent"]["id"] = "nobody";
             });
         },
         "is in neither the slot nor the scene"},
        {"a node class that does not exist",
         [this] { editJson("p", [](json& j) { j["node"][0]["type"] = "Bomb"; }); }, "no node class named 'Bomb'"},
        {"a slot of another shape of the game", [this] { editJson("info", [](json& j) { j["version"] = "build-0"; }); },
         "the slot was saved by another version of the game"},
        {"JSON nested too deeply",
         [this] { writeText(slotPath("bad", "dialog"), std::string(200, '[') + std::string(200, ']')); },
         "nests too deeply"},
        {"a shader file outside the game",
         [this] {
             editJson("p", [](json& j) {
                 j["shader"].push_back({{"id", "s"}, {"vsh", "../../etc/x.vsh"}, {"fsh", "a.fsh"}, {"uniform", json::object()}});
             });
         },
         "are not shader sources of the game"},
        {"a timer record without its interval",
         [this] { editJson("p", [](json& j) { j["timer"][0].erase("time"); }); }, "is not a number of seconds"},
        {"a wait no part holds",
         [this] { editJson("hxvm_state", [](json& j) { j["waits"]["mystery"] = 1; }); },
         "no part of the player holds the wait 'mystery'"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(slotPath("bad"));
        std::filesystem::copy(slotPath("1"), slotPath("bad"), std::filesystem::copy_options::recursive);
        c.spoil();
        printed.clear();
        messages.clear();
        vm().vars().eraseRaw("계속");
        runBody("  call 불러오기(번호=\"bad\")\n  set 계속 = 1\n");
        EXPECT_EQ(num("계속"), 1) << c.what << ": the calling thread goes on";
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find("bad"), std::string::npos) << c.what << ": " << messages[0];
        EXPECT_NE(messages[0].find(c.fault), std::string::npos) << c.what << ": " << messages[0];
        EXPECT_TRUE(printedLine(c.fault)) << c.what;
        frames(100);
        expectUntouched(c.what);
    }
    // The good slot still loads.
    runBody("  call 불러오기(번호=1)\n");
    loadFrames();
    EXPECT_TRUE(printedLine("(Load called clear point)"));
    EXPECT_NE(api().FindNode("child"), nullptr);
    EXPECT_TRUE(dialog().callstack.pending());
}

TEST_F(SlotRefusal, ANumberThatNamesNoFolderDoesNothing) {
    for (const char* number : {"\"../x\"", "\"\"", "\".hidden\"", "\"a/b\"", "\"a\\\\b\""}) {
        printed.clear();
        vm().vars().eraseRaw("계속");
        runBody(std::string("  call 저장(번호=") + number + ")\n  call 불러오기(번호=" + number + ")\n  call 저장삭제(번호=" +
                number + ")\n  set 계속 = 1\n");
        EXPECT_EQ(num("계속"), 1) << number;
        EXPECT_TRUE(printedLine("저장: ")) << number;
        EXPECT_TRUE(printedLine("불러오기: ")) << number;
        EXPECT_TRUE(printedLine("저장삭제: ")) << number;
        expectUntouched(number);
    }
    EXPECT_FALSE(exists(writable_.path() + "/x"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SlotRefusal, DeleteWithoutANumberDeletesNothing) {
    runBody("  call 저장삭제\n");
    EXPECT_TRUE(exists(slotPath("1", "info")));
    EXPECT_TRUE(exists(slotPath("bad", "info")));
    runBody("  call 저장삭제(번호=1)\n");
    EXPECT_FALSE(exists(slotPath("1")));
    EXPECT_TRUE(exists(slotPath("bad", "info")));
}

TEST_F(SlotRefusal, CheckSaveReadsTheInfoOfASlot) {
    runBody("  call 저장(번호=2, 저장제목=0)\n");
    struct Case {
        const char* number;
        std::function<void()> spoil;
        double result;
    };
    const std::vector<Case> cases = {
        {"1", {}, 1},
        {"2", {}, 1},
        {"9", {}, 0},
        {"bad", [this] { std::filesystem::remove(slotPath("bad", "info")); }, 0},
        {"bad", [this] { writeText(slotPath("bad", "info"), "{not json"); }, 0},
        {"bad", [this] { editJson("info", [](json& j) { j["version"] = "build-0"; }); }, 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(slotPath("bad"));
        std::filesystem::copy(slotPath("1"), slotPath("bad"), std::filesystem::copy_options::recursive);
        if (c.spoil) c.spoil();
        vm().assign("저장체크.제목", "earlier");
        runBody(std::string("  set 결과 = 저장체크(번호=\"") + c.number + "\")\n");
        EXPECT_EQ(num("결과"), c.result) << c.number;
        EXPECT_EQ(num("저장체크.결과"), c.result) << c.number;
        if (c.result == 0) {
            EXPECT_EQ(var("저장체크.제목"), vm::Value("earlier")) << c.number;
        }
    }
    runBody("  set 결과 = 저장체크(번호=2)\n");
    EXPECT_EQ(var("저장체크.제목"), vm::Value(0.0)) << "a title of the number 0 stays the number 0";
    EXPECT_GT(num("저장체크.타임"), 1e9);
    EXPECT_EQ(var("저장체크.데이트").toText().size(), 19u);
    runBody("  set 결과 = 저장체크(번호=1)\n");
    EXPECT_EQ(var("저장체크.제목"), vm::Value("첫 저장"));
}

// A slot whose "info" reads is there for the screens, with its title and date, whatever else is
// wrong with it: the load names the fault.
TEST_F(SlotRefusal, CheckSaveCountsASlotWhoseInfoReadsAndTheLoadNamesItsFault) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"a truncated p",
         [this] {
             const std::string p = readText(slotPath("bad", "p"));
             writeText(slotPath("bad", "p"), p.substr(0, p.size() / 2));
         },
         "p: not JSON"},
        {"a missing fns3", [this] { std::filesystem::remove(slotPath("bad", "fns3")); }, "fns3 is missing"},
        {"an unknown kind", [this] { writeText(slotPath("bad", "t0"), R"({"kind":"nope"})"); }, "unknown callback kind"},
        {"a frame index out of range",
         [this] { editJson("loops", [](json& j) { j[0]["frames"].back()["index"] = 9999; }); },
         "instruction index out of range"},
        {"another shape of the game", [this] { editJson("info", [](json& j) { j["version"] = "build-0"; }); },
         "another version of the game"},
    };
    const std::string date = readJson(slotPath("1", "info"))["date"];
    for (const Case& c : cases) {
        std::filesystem::remove_all(slotPath("bad"));
        std::filesystem::copy(slotPath("1"), slotPath("bad"), std::filesystem::copy_options::recursive);
        c.spoil();
        vm().assign("저장체크.데이트", "earlier");
        messages.clear();
        runBody("  set 결과 = 저장체크(번호=\"bad\")\n  call 불러오기(번호=\"bad\")\n");
        EXPECT_EQ(num("결과"), 1) << c.what;
        EXPECT_EQ(var("저장체크.데이트"), vm::Value(date)) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find(c.fault), std::string::npos) << c.what << ": " << messages[0];
        frames(100);
        expectUntouched(c.what);
    }
}

TEST_F(SlotRefusal, ScreenshotWritesThePictureAndReturnsItsPath) {
    runBody("  set 결과 = 스크린샷(파일명=\"shot.png\")\n");
    EXPECT_EQ(var("결과"), vm::Value("shot.png"));
    EXPECT_TRUE(exists(writable_.path() + "/shot.png"));
    EXPECT_GT(std::filesystem::file_size(slotPath("1", "screenshot.png")), 100u);
}

}  // namespace
