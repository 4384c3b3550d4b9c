// Every storable callback kind through a whole slot: scenes that install the kinds with the real
// commands are saved, loaded, and must come back with the same callbacks of the same kinds on the
// same timers, nodes, hooks and triggers; the table of kinds holds each with the sort it builds.
#include <set>

#include "SlotFixture.h"
#include "api/SystemIds.h"
#include "api/Timer.h"
#include "api/animation/AnimMgr.h"
#include "engine/image/Image.h"
#include "engine/media/AudioEngine.h"
#include "engine/media/TestMedia.h"
#include "vm/VmState.h"

namespace {

using commandtest::SlotTest;
using nlohmann::json;

class SlotKinds : public SlotTest {
protected:
    void prepareApi() override {
        audio_ = std::make_unique<engine::AudioEngine>(8);
        api_ = std::make_unique<kova::Api>(
            kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }, nullptr, audio_.get()});
    }
    void SetUp() override {
        SlotTest::SetUp();
        files_->addSearchPath(std::string(KOVA_SOURCE_DIR) + "/game/shaders");
        api().animMgr().init(vm());
        api().FILES.set("sound/tone.ogg", "sound/tone.wav");
        const auto sound = root_.root() / "sound" / "tone.wav";
        std::filesystem::create_directories(sound.parent_path());
        testing_support::writeToneWav(sound.string(), 8.0, 0.5);
        engine::Image img{32, 32, std::vector<uint8_t>(32 * 32 * 4, 200)};
        auto png = engine::encodePng(img);
        std::ofstream(root_.path("a.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   static_cast<std::streamsize>(png.size()));
        module("kinds.hbx",
               "macro 틱\n  set 틱수 = 틱수 + 1\nend\n"
               "macro 키\n  set 키수 = 키수 + 1\nend\n"
               "macro 몸짓\n  set 몸짓수 = 몸짓수 + 1\nend\n"
               "macro 봄\n  set 봄수 = 봄수 + 1\nend\n"
               "macro 기다림\n  call 클릭대기()\n  set 깸 = 1\nend\n"
               "body\n  set 틱수 = 0\n  set 키수 = 0\n  set 몸짓수 = 0\n  set 봄수 = 0\nend\n");
    }
    void TearDown() override {
        SlotTest::TearDown();
        audio_.reset();
    }

    // What every callback of the running game is, by its holder: a timer (by kind, its id may be
    // generated), a node's touch callbacks and exit events, a key or gesture hook, a variable trigger.
    std::multiset<std::string> census() {
        std::multiset<std::string> out;
        for (const auto& t : api()._regist_.Timers.values())
            if (t->id && !kova::isSystemId(*t->id)) out.insert("timer " + t->kind);
        for (const auto& n : api()._regist_.Display.values()) {
            if (kova::isSystemNode(*n)) continue;
            if (n->touchRegisted.value_or(false)) {
                if (n->onTouchUp) out.insert("touch up " + n->id + " " + n->touchKinds.up);
                if (n->onTouchDown) out.insert("touch down " + n->id + " " + n->touchKinds.down);
                if (n->onTouchMiss) out.insert("touch miss " + n->id + " " + n->touchKinds.miss);
            }
            for (const auto& e : n->exitEvent)
                if (!kova::isSystemId(e.name)) out.insert("exit " + n->id + " " + e.name + " " + e.kind);
        }
        if (const auto& scene = api().scene()) {
            for (const std::string& id : scene->keyboards.ids())
                if (auto h = scene->keyboards.find(id); h && !kova::isSystemId(id))
                    out.insert("key " + id + " " + h->kind + " " + h->macro.value_or(""));
            for (const std::string& id : scene->touchGestures.ids())
                if (auto h = scene->touchGestures.find(id))
                    out.insert("gesture " + id + " " + h->kind + " " + h->macro.value_or(""));
        }
        const json state = vm::stateToJson(vm::getState(vm()).first);
        for (const json& t : state["vtg"]) out.insert("trigger " + t["variable"].dump() + " " + t["action"].dump());
        return out;
    }
    static bool holds(const std::multiset<std::string>& c, const std::string& kind) {
        for (const auto& entry : c)
            if (entry.ends_with(" " + kind) || entry.find(" " + kind + " ") != std::string::npos ||
                entry.find("\"" + kind + "\"") != std::string::npos)
                return true;
        return false;
    }
    // Loads slot 1 and stops right after the restore, before any restored timer fires.
    void loadToTheRestore() {
        // With a file manifest (the sound is listed), a slot's modules must be listed too, as a
        // package lists them.
        for (const auto& [name, text] : files) api().FILES.set("module/" + name, name + ".hbc");
        printed.clear();
        runBody("  call 불러오기(번호=1)\n");
        for (int i = 0; i < 200 && !printedLine("(Load called clear point)"); ++i) frames(1);
        ASSERT_TRUE(printedLine("(Load called clear point)")) << testing::PrintToString(printed) << testing::PrintToString(messages);
        ASSERT_FALSE(printedLine("the restore failed")) << testing::PrintToString(printed);
    }

private:
    std::unique_ptr<engine::AudioEngine> audio_;
};

TEST_F(SlotKinds, EveryKindIsInTheTableWithTheSortItBuilds) {
    enum Sort { Timer, Touch, Exit, Key, Gesture, Trigger };
    const std::vector<std::pair<const char*, Sort>> table = {
        {"keyframeStep", Timer},     {"shakeStep", Timer},         {"spriteFrameStep", Timer},
        {"renderTextureUpdate", Timer}, {"textEntryOn", Touch},    {"textEntryOff", Touch},
        {"nothing", Timer},          {"textWindowClosed", Timer},  {"imageLink", Touch},
        {"areaLink", Touch},         {"swallow", Touch},           {"resumeGestures", Exit},
        {"deleteAfterEffect", Timer}, {"resumeThread", Touch},     {"soundFadeIn", Timer},
        {"soundFadeOut", Timer},     {"musicFadeIn", Timer},       {"musicFadeOut", Timer},
        {"filterFadeIn", Timer},     {"filterFadeOut", Timer},     {"transitionStep", Timer},
        {"timerMacro", Timer},       {"keyMacro", Key},            {"gestureMacro", Gesture},
        {"triggerMacro", Trigger},   {"triggerCall", Timer},       {"resumeKeyHooks", Exit},
        {"adEndCall", Timer},        {"deviceWaitResume", Timer},
    };
    for (const auto& [name, sort] : table) {
        const kova::HandlerKinds::Kind* k = api().handlerKinds().find(name);
        ASSERT_NE(k, nullptr) << name;
        const bool built[] = {bool(k->timer) || bool(k->restoreTimer), bool(k->touch), bool(k->exit),
                              bool(k->key),  bool(k->gesture), bool(k->trigger)};
        EXPECT_TRUE(built[sort]) << name;
    }
}

// A scene of installed callbacks, saved while they stand, loaded, and compared right after the
// restore. (A 0-second one-shot such as triggerCall fires within the restoring tick: the last test
// sees it act.)
struct KindScene {
    const char* what;
    std::string body;
    std::vector<const char*> kinds;
};

const KindScene kKindScenes[] = {
    {"hooks, touches and a thread in a click wait",
     "  call 타이머(아이디=\"tick\", 매크로=\"틱\", 시간=1)\n"
     "  call 키입력(아이디=\"keys\", 매크로=\"키\")\n"
     "  call 터치제스처(아이디=\"g\", 매크로명=\"몸짓\")\n"
     "  call 이전키입력막기(아이디=\"keyblock\")\n"
     "  call 터치영역(아이디=\"area\", 위치=\"100,100\", 크기=\"50,50\", 북마크이동=\"영역\")\n"
     "  call 이미지(아이디=\"img\", 파일명=\"a.png\", 위치=\"300,300\", 북마크이동=\"눌림\")\n"
     "  call 입력필드(아이디=\"field\", 내용=\"처음\")\n"
     "  call 이전터치막기(아이디=\"touchblock\")\n"
     "  call 변수트리거(아이디=\"vt\", 변수이름=\"점수\", 매크로=\"봄\")\n"
     "  call 기다림()\n",
     {"timerMacro", "keyMacro", "gestureMacro", "resumeKeyHooks", "areaLink", "imageLink", "swallow",
      "resumeGestures", "triggerMacro", "resumeThread", "textEntryOn", "textEntryOff"}},
    {"effects under way",
     "  call 노드(아이디=\"gone\")\n  call 삭제(아이디=\"gone\", 효과=\"페이드\", 효과시간=5)\n"
     "  call 이미지(아이디=\"shake\", 파일명=\"a.png\", 위치=\"500,300\")\n"
     "  call 애니메이션(아이디=\"shake\", 타입=\"떨림\", 폭=4, 시간=5)\n"
     "  call 필터(아이디=\"f\", 타입=\"흑백\", 시간=5)\n"
     "  call 효과음(아이디=\"se\", 파일명=\"tone.ogg\", 볼륨=0.5, 시간=5)\n"
     "  call 배경음(파일명=\"tone.ogg\", 볼륨=0.5, 시간=5)\n",
     {"deleteAfterEffect", "shakeStep", "filterFadeIn", "renderTextureUpdate", "soundFadeIn", "musicFadeIn"}},
    {"fades out and a transition",
     "  call 효과음(아이디=\"se\", 파일명=\"tone.ogg\")\n  call 효과음끄기(아이디=\"se\", 시간=5)\n"
     "  call 배경음(파일명=\"tone.ogg\")\n  call 배경음끄기(시간=5)\n"
     "  call 필터(아이디=\"f\", 타입=\"흑백\")\n  call 필터삭제(아이디=\"f\", 시간=5)\n"
     "  call 전환(아이디=\"BG\", 이미지=\"a.png\", 인자이미지=\"a.png\", 시간=5)\n",
     {"soundFadeOut", "musicFadeOut", "filterFadeOut", "transitionStep"}},
};

class SlotKindScenes : public SlotKinds, public testing::WithParamInterface<KindScene> {};

TEST_P(SlotKindScenes, EveryInstalledCallbackComesBackWithItsKind) {
    const KindScene& s = GetParam();
    run("kinds.hbx");
    runBody(s.body);
    runBody("  call 저장(번호=1)\n");
    const std::multiset<std::string> before = census();
    for (const char* kind : s.kinds) EXPECT_TRUE(holds(before, kind)) << kind << " was not installed";
    EXPECT_FALSE(printedLine("has no storable kind")) << testing::PrintToString(printed);
    ASSERT_FALSE(printedLine("저장 1: ")) << testing::PrintToString(printed);

    loadToTheRestore();
    EXPECT_EQ(census(), before);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SlotKindScenes, testing::ValuesIn(kKindScenes),
                         [](const testing::TestParamInfo<KindScene>& i) { return "scene" + std::to_string(i.index); });

// The kinds do what they did: the restored trigger, hooks, touch area and click wait act.
TEST_F(SlotKinds, RestoredCallbacksAct) {
    run("kinds.hbx");
    runBody("  call 키입력(아이디=\"keys\", 매크로=\"키\")\n"
            "  call 변수트리거(아이디=\"vt\", 변수이름=\"점수\", 매크로=\"봄\")\n"
            "  call 기다림()\n");
    runBody("  set 점수 = 1\n  call 저장(번호=1)\n");
    ASSERT_EQ(num("봄수"), 0) << "the trigger's call waits for the next tick";
    loadToTheRestore();
    frames(2);
    EXPECT_EQ(num("봄수"), 1) << "the trigger's pending call ran after the load";
    runBody("  set 점수 = 2\n");
    frames(2);
    EXPECT_EQ(num("봄수"), 2) << "the restored trigger fires";
    api().input().dispatchKey({engine::KeyCode::Space, true, false});
    EXPECT_EQ(num("키수"), 1);
    EXPECT_TRUE(var("깸").isNil());
    tapCentre();
    EXPECT_EQ(num("깸"), 1) << "a tap ends the restored click wait";
}

}  // namespace
