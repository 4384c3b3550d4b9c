// Save slots through their commands on the real offscreen display: a scene with nodes, a timer, a
// key hook, a thread waiting for a tap and a sleeping thread saved into real files, loaded back and
// going on where it stood.
#include <chrono>
#include <functional>
#include <thread>

#include "SlotFixture.h"
#include "api/Timer.h"
#include "vm/VmState.h"

namespace {

using commandtest::SlotTest;
using nlohmann::json;

class SaveLoad : public SlotTest {
protected:
    // The story waiting on its line, the sleeper with 8 s to go, the timer with one firing left,
    // then the saver's slot 1.
    void saveStory() {
        buildScene();
        run("story.hbx");
        run("sleeper.hbx");
        frames(120);
        ASSERT_EQ(num("틱수"), 2);
        ASSERT_TRUE(dialog().callstack.pending());
        run("saver.hbx");
        ASSERT_EQ(var("이어짐"), vm::Value("예")) << "the saving thread goes on at once";
    }
    // Changes everything a load puts back, then loads slot 1 from a thread of its own.
    void loadStory() {
        vm().assign("단계", 99.0);
        vm().assign("이어짐", "아니오");
        api().DetachDisplay(api().FindNode("child"));
        runBody("  call 불러오기(번호=1)\n  set 로더계속 = 1\n");
        EXPECT_TRUE(var("로더계속").isNil()) << "the loading thread is paused";
        loadFrames();
    }
};

TEST_F(SaveLoad, TheSlotHoldsEveryRecordFile) {
    saveStory();
    for (const char* f : {"screenshot.png", "loops", "fns0", "hxvm_state", "info", "dialog", "p", "t0", "k0", "tu2", "tu3"})
        EXPECT_TRUE(exists(slotPath("1", f))) << f;
    const json info = readJson(slotPath("1", "info"));
    EXPECT_EQ(info["name"], "첫 저장");
    EXPECT_EQ(info["version"], "build-1");
    const json p = readJson(slotPath("1", "p"));
    ASSERT_EQ(p["timer"].size(), 1u);
    EXPECT_EQ(p["timer"][0]["count"], 1);
    const json dialogRecord = readJson(slotPath("1", "dialog"));
    const json loops = readJson(slotPath("1", "loops"));
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(dialogRecord["callstack"], 1) << "the story is the first saved thread";
    EXPECT_EQ(dialogRecord["showingWords"].back()[1]["name"], "클릭");
    EXPECT_NEAR(loops[1]["sleep"].get<double>(), 8.0, 1e-3);
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(SaveLoad, ALoadedGameGoesOnWhereItStoodWaitsIncluded) {
    saveStory();
    loadStory();
    EXPECT_TRUE(printedLine("****************HBX_VM_LOAD****************"));
    EXPECT_TRUE(printedLine("(Load called clear point)"));
    EXPECT_TRUE(var("로더계속").isNil()) << "the loading thread ended with the others";
    EXPECT_EQ(num("단계"), 1);
    // The sleeper kept its remaining sleep, counted from the restore, a few frames before now.
    double left = 0;
    for (const auto& t : vm().loops())
        if (t->alive && t->macro == "sleeper.hbx") left = t->sleep;
    EXPECT_NEAR(left, 8.0, 0.1);
    EXPECT_EQ(var("이어짐"), vm::Value("예")) << "the thread that saved went on right after its 저장";
    EXPECT_EQ(api().FindTimer("KOVA_Load_Clear"), nullptr);
    EXPECT_EQ(api().FindTimer("KOVA_Load_Restore"), nullptr);

    // Nodes: the child made after a screen clear is under its preserved parent again.
    auto child = api().FindNode("child");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->parent.node.lock(), nullptr);
    EXPECT_EQ(child->parent.node.lock()->id, "bg");
    EXPECT_EQ(child->position(), std::make_pair(30.0, 40.0));
    // The blocker over the button still takes the tap.
    tapCentre();
    EXPECT_EQ(var("탭"), vm::Value("popup"));

    // The key hook came back on the new scene.
    ASSERT_NE(api().scene()->keyboards.find("keys"), nullptr);
    const double keys = num("키수");
    api().input().dispatchKey({engine::KeyCode::Space, true, false});
    EXPECT_EQ(num("키수"), keys + 1);

    // The timer had one firing left; a restored timer fires a full interval after the load.
    frames(62);
    EXPECT_EQ(num("틱수"), 3);
    frames(120);
    EXPECT_EQ(num("틱수"), 3);

    // 184 frames have passed since.
    frames(static_cast<int>(left * 60) - 184 - 3);
    EXPECT_TRUE(var("깸").isNil());
    frames(10);
    EXPECT_EQ(num("깸"), 1);

    // The line is typed again and waits for a tap; the tap goes on after its "클릭".
    ASSERT_TRUE(dialog().callstack.pending());
    dialog().tapHandler();
    dialog().tapHandler();
    EXPECT_EQ(num("단계"), 2);
}

TEST_F(SaveLoad, TheLoadsOwnTimersAreNeverSaved) {
    saveStory();
    runBody("  call 불러오기(번호=1)\n");
    ASSERT_NE(api().FindTimer("KOVA_Load_Clear"), nullptr);
    runBody("  call 저장(번호=2)\n");
    for (const json& t : readJson(slotPath("2", "p"))["timer"]) EXPECT_FALSE(t["id"].get<std::string>().starts_with("KOVA")) << t;
}

TEST_F(SaveLoad, AReferenceTakenBeforeTheLoadResumesNoRestoredThread) {
    saveStory();
    const vm::ThreadRef story = dialog().callstack.ref;
    loadStory();
    vm().resume(story);
    EXPECT_EQ(num("단계"), 1);
}

TEST_F(SaveLoad, SavingAgainWithFewerTimersAndNodesLeavesNoFileOfTheFirstSave) {
    saveStory();
    auto extra = kova::Timer::create(api(), std::string("extra"), 5.0, {}, true);
    extra->kind = "nothing";
    extra->run();
    run("saver.hbx");
    ASSERT_TRUE(exists(slotPath("1", "t1")));
    api().StopTimer("extra");
    api().StopTimer("tick");
    api().DetachDisplay(api().FindNode("popup"));
    run("saver.hbx");
    EXPECT_FALSE(exists(slotPath("1", "t0")));
    EXPECT_FALSE(exists(slotPath("1", "t1")));
    EXPECT_FALSE(exists(slotPath("1", "tu3")));
    EXPECT_EQ(leftovers(), 0);
}

// A writer stopped after the k-th file, as a crash would stop it, leaves the old slot whole.
TEST_F(SaveLoad, AWriterStoppedAfterAnyFileLeavesTheOldSlotWhole) {
    saveStory();
    const std::string oldInfo = readText(slotPath("1", "info"));
    const std::string oldP = readText(slotPath("1", "p"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(slotPath("1"))) files += e.is_regular_file() ? 1 : 0;
    vm().assign("단계", 7.0);
    for (int k = 0; k <= files; ++k) {
        ctx().slotWriteStopAfter = k;
        run("saver.hbx");
        EXPECT_EQ(readText(slotPath("1", "info")), oldInfo) << k;
        EXPECT_EQ(readText(slotPath("1", "p")), oldP) << k;
        auto read = commands::readSlot(ctx(), "1");
        EXPECT_TRUE(std::holds_alternative<std::shared_ptr<commands::ReadSlot>>(read))
            << k << ": " << std::get<std::string>(read);
    }
    EXPECT_GT(leftovers(), 0);
    ctx().slotWriteStopAfter.reset();
    run("saver.hbx");
    EXPECT_EQ(leftovers(), 0) << "the next save removes what the stopped ones left";
    loadStory();
    EXPECT_EQ(num("단계"), 7) << "the new slot is the one loaded";
}

TEST_F(SaveLoad, AFailedWriteIsPrintedAndLeavesTheOldSlot) {
    saveStory();
    const std::string oldInfo = readText(slotPath("1", "info"));
    const std::string oldP = readText(slotPath("1", "p"));
    vm().assign("단계", 5.0);
    printed.clear();
    {
        // Every file but the small ones fails part-way. Nothing reads the slot: the writer's failure
        // comes back at a frame.
        testing_support::FileSizeLimit limit(64);
        CommandTest::run("saver.hbx");
        EXPECT_EQ(var("이어짐"), vm::Value("예"));
        for (int i = 0; i < 2000 && !printedLine("저장 1: "); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(printedLine("저장 1: "));
    EXPECT_EQ(readText(slotPath("1", "info")), oldInfo);
    EXPECT_EQ(readText(slotPath("1", "p")), oldP);
    EXPECT_EQ(leftovers(), 0) << "a failed write removes its hidden folder";
}

// The writes go to a thread of their own; every reader and writer of slots after a save waits for
// them, so the thread that saved sees its slot whole at once.
TEST_F(SaveLoad, SlotCommandsRightAfterASaveSeeTheNewSlot) {
    saveStory();
    struct Case {
        const char* name;
        std::string body;  // runs right after the save, in the same thread
        std::function<void()> check;
    };
    const Case cases[] = {
        {"check", "  call 저장체크(번호=1)\n", [this] {
             EXPECT_EQ(var("저장체크.결과"), vm::Value(1.0));
             EXPECT_EQ(var("저장체크.제목"), vm::Value("새 저장"));
         }},
        {"delete", "  call 저장삭제(번호=1)\n", [this] { EXPECT_FALSE(exists(slotPath("1"))); }},
        {"second save", "  call 저장(번호=1, 저장제목=\"셋째\")\n", [this] {
             settleWrites();
             EXPECT_EQ(readJson(slotPath("1", "info"))["name"], "셋째");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("saver.hbx");
        ASSERT_EQ(readJson(slotPath("1", "info"))["name"], "첫 저장");
        CommandTest::runBody("  call 저장(번호=1, 저장제목=\"새 저장\")\n" + c.body);
        c.check();
        settleWrites();
        EXPECT_EQ(leftovers(), 0) << "the replaced slots are removed once the writer is at rest";
    }
    // A load right after a save restores what was saved then.
    vm().assign("단계", 3.0);
    CommandTest::run("saver.hbx");
    EXPECT_TRUE(api().director().writer().busy()) << "the save was handed to the writer";
    loadStory();
    EXPECT_EQ(num("단계"), 3);
}

TEST_F(SaveLoad, ARestoreThatFailsAfterTheTeardownRunsTheMainSceneAgain) {
    // A keyframe timer whose data its kind cannot use: known kind, well-formed record.
    auto bad = kova::Timer::create(api(), std::string("badkf"), 0.0, {}, true);
    bad->kind = "keyframeStep";
    bad->run();
    run("saver.hbx");
    runBody("  call 불러오기(번호=1)\n");
    loadFrames();
    EXPECT_TRUE(printedLine("the restore failed"));
    EXPECT_EQ(mainSceneRuns, 1);
}

TEST_F(SaveLoad, AThreadHeldOutsideTheMachineIsAttachedToItsRestoredThread) {
    // A holder like a wait node: it keeps the thread it will resume.
    vm::ThreadRef held;
    commands::WaitHolder holder;
    holder.save = [&](const commands::ThreadPositions& map) -> json {
        if (!held.valid()) return nullptr;
        return commands::positionOf(map, held.index);
    };
    holder.check = [](const json& j) -> std::optional<std::string> {
        if (!j.is_number_integer()) return "not a position";
        return std::nullopt;
    };
    holder.attach = [&](const json& j, const commands::RestoredThreads& index) {
        held = j.is_number_integer() ? vm().refOf(index(j.get<int>())) : vm::ThreadRef{};
    };
    ctx().waits.add("testWait", holder);
    vm().handlers.set("T_HOLD", [&](vm::Machine& m) {
        held = m.currentRef();
        m.stop();
    });
    module("holder.hbx", "macro 붙잡기\n  handler T_HOLD\nend\nbody\n  call 붙잡기\n  set 풀림 = 1\nend\n");
    run("sleeper.hbx");
    run("holder.hbx");
    run("saver.hbx");
    EXPECT_TRUE(readJson(slotPath("1", "hxvm_state"))["waits"].contains("testWait"));
    const vm::ThreadRef before = held;
    runBody("  call 불러오기(번호=1)\n");
    loadFrames();
    ASSERT_TRUE(held.valid());
    EXPECT_NE(held.serial, before.serial);
    EXPECT_TRUE(var("풀림").isNil());
    vm().resume(held);
    EXPECT_EQ(num("풀림"), 1);
}

}  // namespace
