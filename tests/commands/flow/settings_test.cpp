// "전체화면전환", "저장변수적용" and "게임종료" with the real persistent store and settings file of the
// writable folder, wired the way the start-up wires them.
#include <filesystem>

#include "CommandFixture.h"
#include "native/JsonObjectFile.h"
#include "native/PersistentStore.h"
#include "vm/PersistentVariables.h"

namespace {

// The lambda reaches for persistent only when it is called, so building the services touches no
// stored data. store is declared before persistent because members are constructed in that order
// and persistent is built from it; swapping the two lines would hand over an unconstructed store.
class SettingsTest : public commandtest::CommandTest {
protected:
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s;
        s.writable = writable_.path();
        s.SettingSave = [this](const std::string& key, const nlohmann::json& value) {
            return persistent.SettingSave(key, value);
        };
        return s;
    }
    void SetUp() override {
        CommandTest::SetUp();
        persistent.load(vm());
    }
    // The file is read from disk again at each call, so a test sees what was really written and
    // not a value held in memory.
    nlohmann::json settings() const { return native::readJsonObjectFile(writable_.path("UserSettings.data")).object; }
    nlohmann::json userDefault() const { return native::readJsonObjectFile(writable_.path("UserDefault.data")).object; }

    native::PersistentStore store{writable_.path("UserDefault.data")};
    vm::PersistentVariables persistent{store, writable_.path()};
};

TEST_F(SettingsTest, FullscreenSwitchWritesTheFlagAndKeepsTheOtherKeys) {
    writable_.write("UserSettings.data", R"({"volume": 3, "fullscreen": true, "name": "x"})");
    struct Case {
        const char* call;
        bool fullscreen;
    } cases[] = {
        {"전체화면전환(전체화면=\"아니오\")", false},
        {"전체화면전환(전체화면=\"예\")", true},
        {"전체화면전환()", false},
        {"전체화면전환(전체화면=1)", false},
    };
    // The cases share one file, so each starts from the flag the last one left: true, false, true,
    // false, false. Only the text "예" turns it on; a missing argument and the number 1 both turn
    // it off.
    for (const auto& c : cases) {
        runBody(std::string("  call ") + c.call + "\n");
        nlohmann::json s = settings();
        EXPECT_EQ(s["fullscreen"], c.fullscreen) << c.call;
        EXPECT_EQ(s["volume"], 3) << c.call;
        EXPECT_EQ(s["name"], "x") << c.call;
        // Still three keys: the flag replaced the old entry and nothing was added beside it.
        EXPECT_EQ(s.size(), 3u) << c.call;
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(SettingsTest, FullscreenSwitchMakesAMissingSettingsFile) {
    runBody("  call 전체화면전환(전체화면=\"예\")\n");
    EXPECT_EQ(settings(), (nlohmann::json{{"fullscreen", true}}));
}

TEST_F(SettingsTest, FlushWritesThePersistentVariablesNowAndOnlyWhenOneChanged) {
    const std::string file = writable_.path("UserDefault.data");
    runBody("  set $점수 = 7\n");
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing flushed yet";
    runBody("  call 저장변수적용()\n");
    EXPECT_EQ(userDefault()["$점수"], 7);
    // With the file gone, a second write would show itself by bringing it back.
    std::filesystem::remove(file);
    runBody("  call 저장변수적용()\n");
    EXPECT_FALSE(std::filesystem::exists(file)) << "no change since the last flush: no write";
}

TEST_F(SettingsTest, AppExitFlushesThenEndsTheFrameLoop) {
    EXPECT_FALSE(director().isEnding());
    // No 저장변수적용 is called here, so the value found in the file can come only from 게임종료 itself.
    runBody("  set $끝 = 1\n  call 게임종료()\n  set 다음 = 1\n");
    EXPECT_EQ(userDefault()["$끝"], 1);
    EXPECT_TRUE(director().isEnding());
    EXPECT_FALSE(director().frame()) << "the loop ends after the current frame";
    EXPECT_EQ(num("다음"), 1) << "the thread itself goes on until the loop ends";
}

class UnwiredSettingsTest : public commandtest::CommandTest {};

TEST_F(UnwiredSettingsTest, FullscreenSwitchWithoutASettingsFileFailsPrinted) {
    runBody("  call 전체화면전환(전체화면=\"예\")\n  set 다음 = 1\n");
    EXPECT_EQ(num("다음"), 1);
    EXPECT_TRUE(printedLine("no settings file"));
}

}  // namespace
