// The typing timer: one queue item per interval of accumulated frame time, control items, the
// typing sound, letter animations, the cursor, the backlog hand-off, and steps that cannot go on.
#include <filesystem>

#include "DialogFixture.h"
#include "LogCapture.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "engine/media/TestMedia.h"

namespace {

using apitest::DialogTest;
using kova::Dialog;
using nlohmann::json;

// Fixture for tests that step the typing timer frame by frame, with helpers for the sound and for
// counting typed letters.
class Typing : public DialogTest {
protected:
    // A short sound listed as "sound/<name>".
    void sound(const std::string& name) {
        // The file on disk has another name than the listed one, so a sound is found only through
        // the FILES entry made below.
        const std::string packaged = "sound/hbx_" + name;
        std::filesystem::create_directories(root_.root() / "sound");
        testing_support::writeToneWav((root_.root() / packaged).string(), 0.05);
        api().FILES.set("sound/" + name, packaged);
    }
    // The audio id of the latest play under the id; each play takes the next id.
    int lastPlay(const char* id) {
        // Gives -1 when nothing was played under the id. Comparing two results counts the plays
        // between them, even when they fall in one frame.
        auto r = sounds_->Sounds.find(id);
        return r ? r->audioId : -1;
    }
    // Counts letters that have a label; line breaks and empty texts add nothing.
    std::size_t shownCount() const { return dialog_->allwords.size(); }
};

// The remainder carries over: two frames make 0.0333 s, which types one letter and leaves 0.0033;
// the third frame reaches only 0.02, the fourth 0.0367 and types the second. Dropping the
// remainder would give the same counts up to frame 6 but drift at other rates, so keep it when
// changing the loop.
TEST_F(Typing, OneItemPerIntervalOfAccumulatedFrameTime) {
    auto c = windowConfig();
    c->text_rate = 0.03;  // frames of 1/60 s
    useWindow(c);
    dialog().Add(letters("가나다라마바"));
    std::vector<std::size_t> counts;
    for (int f = 0; f < 6; ++f) {
        frames(1);
        counts.push_back(shownCount());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 1, 2, 2, 3}));
}

// One frame of 0.0167 s holds three intervals of 0.005 s. A rate of 0 has no interval to count, so
// the frame goes on until the queue is empty.
TEST_F(Typing, ARateShorterThanAFrameTypesSeveralInOneFrameAndZeroTypesAll) {
    auto c = windowConfig();
    c->text_rate = 0.005;
    useWindow(c);
    dialog().Add(letters("가나다라마바사아자차"));
    frames(1);
    EXPECT_EQ(shownCount(), 3u);
    // Drops the seven letters still queued as well as the three shown; otherwise the count below
    // would not be exactly 14.
    dialog().Reset();
    dialog().AddMarkup(markup("시간", {"0"}));
    dialog().Add(letters("카타파하가나다라마바사아자차"));
    frames(1);
    EXPECT_EQ(shownCount(), 14u);
    EXPECT_TRUE(dialog().isAllLettersShow());
}

// With a rate of 0 the loop normally ends when the queue is empty. Without a window no letter can
// leave the queue, so the step has to give up the frame, or frames(3) would never return.
TEST_F(Typing, ARateOfZeroWithoutAWindowEndsTheFrameAndTheLettersWait) {
    auto c = windowConfig();
    c->text_rate = 0;
    useWindow(c);
    dialog().Add(letters("가나"));
    dialog().Clear();  // the queue stays, the window is gone
    // Pushed straight into the queue because Add would build the window again and end the
    // situation under test.
    kova::QueueItem more;
    more.letter = "다";
    dialog().nextBuildWords.push_back(more);
    frames(3);
    EXPECT_EQ(dialog().nextBuildWords.size(), 3u);
    EXPECT_TRUE(dialog().running);
    dialog().Add(letters("라"));  // builds the window again
    frames(1);
    EXPECT_EQ(shown(), "가나다라");
}

TEST_F(Typing, ARecordWithoutAWidthKeepsItsLettersQueuedAndSaysSoOnce) {
    testing_support::LogCapture log;
    auto c = windowConfig();
    c->width.reset();
    useWindow(c);
    dialog().Add(letters("가\n나"));
    frames(10);
    // tapHandler does nothing unless the dialog is waiting, so the flag is set by hand.
    dialog().wait = true;
    dialog().tapHandler();  // show-all meets the same letter
    frames(10);
    EXPECT_EQ(shownCount(), 0u);
    // The first letter cannot be placed and holds back the line break and the letter behind it,
    // which keeps the order intact.
    EXPECT_EQ(dialog().nextBuildWords.size(), 3u);
    int said = 0;
    for (const auto& l : log.lines()) said += l.find("has no width") != std::string::npos;
    EXPECT_EQ(said, 1);
    // The dialog shares this record and looks at the width again on later frames, so typing
    // resumes without another Add.
    c->width = 1000;  // the same record, edited
    frames(10);
    EXPECT_EQ(shown(), "가나");
}

// At 0.02 s per item the first letter comes in frame 2 and the break in frame 3. Show-all then
// plays once for each of 나, 다 and 라, which makes first + 1 + 3.
TEST_F(Typing, EveryLetterAndLineBreakPlaysTheSoundAndShowAllPlaysTheRestInOneFrame) {
    sound("type.wav");
    auto c = windowConfig();
    c->sound = "type.wav";
    useWindow(c);
    dialog().Add(letters("가\n"));
    dialog().Add({""});
    dialog().Add(letters("나다라"));
    frames(2);
    const int first = lastPlay(Dialog::kTextSoundId);
    ASSERT_GE(first, 0);
    frames(1);  // the line break
    EXPECT_EQ(lastPlay(Dialog::kTextSoundId), first + 1);
    dialog().showAllLetters();  // the empty text plays nothing
    EXPECT_EQ(lastPlay(Dialog::kTextSoundId), first + 4);
    EXPECT_EQ(shown(), "가나다라");
}

TEST_F(Typing, AnEmptyTextTakesNoIntervalAndMovesNothing) {
    useWindow();
    dialog().Add({"가", "", "나"});
    frames(2);
    EXPECT_EQ(shownCount(), 1u);
    frames(1);  // "" and "나" in one interval
    EXPECT_EQ(shown(), "가나");
    EXPECT_EQ(dialog().allwords.size(), 2u);
}

// Written outside a script thread, the markup has no thread to put to sleep, so the queued item
// alone holds back 나. The 0.5 s are 30 frames: after 32 frames in all it is still waiting, after
// 35 it is over.
TEST_F(Typing, AQueuedDelayPausesTheTypingFromWhereItIs) {
    useWindow();
    dialog().Add(letters("가"));
    dialog().AddMarkup(markup("대기", {"0.5"}));
    dialog().Add(letters("나"));
    frames(3);
    EXPECT_EQ(shown(), "가");
    frames(29);  // 0.53 s later: still waiting
    EXPECT_EQ(shown(), "가");
    frames(3);
    EXPECT_EQ(shown(), "가나");
}

// The three letters come in frames 2, 3 and 4, so the cursor is checked once in mid-line and once
// after the last letter.
TEST_F(Typing, TheCursorHidesWhileTypingAndShowsWhenEverythingIsShown) {
    useWindow();
    dialog().Add(letters("가나다"));
    frames(2);
    EXPECT_FALSE(dialog().cursor->isVisible());
    frames(3);
    EXPECT_TRUE(dialog().isAllLettersShow());
    EXPECT_TRUE(dialog().cursor->isVisible());
    const Box last = box(*dialog().allwords.back().label);
    const auto [x, y] = dialog().cursor->position();
    EXPECT_NEAR(x, last.right, 1e-6);
    // The cursor's y is stored like the pen's, less the window height, while the box is measured
    // from the window's top; adding the height makes them comparable.
    EXPECT_NEAR(y + dialog().windowHeight(), last.bottom, 1e-6);
}

// animWords holds the letters whose animation is still running. Until it is empty the line does
// not count as shown, even with the queue empty, so showAllLetters must also bring each animation
// to its last keyframe, here opacity 255.
TEST_F(Typing, LetterAnimationsPlayOnceAndShowAllFinishesThem) {
    const json f0 = {{"frame", 0.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 0.0}}}}};
    const json f20 = {{"frame", 20.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 255.0}}}}};
    api().animMgr().registAnimation({json{{"name", "글자"}, {"nodes", {{{"idx", 1.0}, {"frames", {f0, f20}}}}}}.dump()});
    auto c = windowConfig();
    c->text_anim = "글자";
    useWindow(c);
    dialog().Add(letters("가나"));
    frames(4);
    ASSERT_EQ(shownCount(), 2u);
    EXPECT_EQ(dialog().animWords.size(), 2u);
    EXPECT_FALSE(dialog().isAllLettersShow());
    EXPECT_LT(dialog().allwords[0].label->node->opacity(), 255);
    dialog().showAllLetters();
    EXPECT_TRUE(dialog().animWords.empty());
    EXPECT_EQ(dialog().allwords[0].label->node->opacity(), 255);
    EXPECT_EQ(dialog().allwords[1].label->node->opacity(), 255);

    // Letters that play out leave the list by themselves; letters that leave the window too.
    dialog().Add(letters("다"));
    // Half a second, enough to type the letter and play its 20 animation frames to the end.
    frames(30);
    EXPECT_TRUE(dialog().animWords.empty());
    dialog().Add(letters("라"));
    frames(2);
    ASSERT_EQ(dialog().animWords.size(), 1u);
    dialog().Clear();
    EXPECT_TRUE(dialog().animWords.empty());
}

// Typed items collect in pending, line breaks and empty texts included, and become one entry only
// when the next text is added. Clearing the window does not commit them. The name is the one the
// line was written under: 소년 is set before the commit, yet the entry says 소녀.
TEST_F(Typing, EveryTypedLetterGoesToTheBacklogAndTheLineIsCommittedByTheNextText) {
    useWindow();
    dialog().setName("소녀");
    // As the talk macro writes a line: a line break, then the text. Each text hands the name on.
    dialog().Add({"\n"});
    dialog().Add({"가", "", "나"});
    dialog().showAllLetters();
    EXPECT_EQ(backlog().pending, (std::vector<std::string>{"\n", "가", "", "나"}));
    dialog().AddMarkup(markup("클린"));
    EXPECT_TRUE(backlog().logdatas.empty());
    dialog().setName("소년");
    dialog().Add(letters("다"));
    ASSERT_EQ(backlog().logdatas.size(), 1u);
    EXPECT_EQ(backlog().logdatas[0].text, "\n가나");
    EXPECT_EQ(backlog().logdatas[0].name, "소녀");
}

// run() always starts the typing timer, but the touch catcher and the key hook depend on the input
// wait given to WaitConfig. stop() has to remove all three, including the catcher's registration
// with the touch manager.
TEST_F(Typing, RunPutsUpTheCatcherAndTheKeyHookOnlyWithInputWaitAndStopTakesThemDown) {
    useWindow();
    dialog().Add(letters("가"));
    auto catcher = api().FindNode(Dialog::kTouchId);
    ASSERT_NE(catcher, nullptr);
    EXPECT_EQ(catcher->touchPriority, 50000);
    EXPECT_EQ(catcher->contentSize(), (std::pair<double, double>{99999, 99999}));
    const engine::Vec2 corner = catcher->node->convertToWorldSpace({0, 0});
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    EXPECT_TRUE(catcher->touchRegisted.value_or(false));
    EXPECT_NE(api().scene()->keyboards.find(Dialog::kKeyHookId), nullptr);
    auto timer = api().FindTimer(Dialog::kTypingTimerId);
    ASSERT_NE(timer, nullptr);
    // An interval of 0 runs the timer on every frame; the pace comes from the time accumulated in
    // its userdata and from textRate.
    EXPECT_EQ(timer->time, 0);
    EXPECT_EQ(timer->userdata, (json{{"deltaTime", 0.0}, {"endtime", 0.0}, {"waitsec", 0.0}, {"textRate", 0.02}}));

    dialog().stop();
    EXPECT_FALSE(dialog().running);
    EXPECT_EQ(api().FindNode(Dialog::kTouchId), nullptr);
    EXPECT_EQ(api().scene()->keyboards.find(Dialog::kKeyHookId), nullptr);
    EXPECT_EQ(api().FindTimer(Dialog::kTypingTimerId), nullptr);
    EXPECT_EQ(api().touchManager().nodes.size(), 0u);

    dialog().WaitConfig(false, 0);
    dialog().run();
    EXPECT_TRUE(dialog().running);
    EXPECT_EQ(api().FindNode(Dialog::kTouchId), nullptr);
    EXPECT_EQ(api().scene()->keyboards.find(Dialog::kKeyHookId), nullptr);
    EXPECT_NE(api().FindTimer(Dialog::kTypingTimerId), nullptr);
}

// Reset takes down the window, the letters, the typing and the wait, but the size override, the
// name and the three record entries (크기, the text, 클릭) survive it. ClearDisplay goes further and
// empties the record too.
TEST_F(Typing, ResetStopsEverythingButKeepsOverridesNameAndRecord) {
    useWindow();
    dialog().setName("소녀");
    dialog().AddMarkup(markup("크기", {"20"}));
    dialog().Add(letters("가나다"));
    dialog().showAllLetters();
    dialog().AddMarkup(markup("클릭"));
    dialog().Reset();
    EXPECT_FALSE(dialog().running);
    EXPECT_FALSE(dialog().wait);
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_EQ(api().FindNode(Dialog::kBackgroundId), nullptr);
    EXPECT_TRUE(dialog().allwords.empty());
    EXPECT_TRUE(dialog().needUpdate);
    EXPECT_EQ(dialog().defaults.size, 20);
    EXPECT_EQ(dialog().name, "소녀");
    EXPECT_EQ(dialog().showingWords.size(), 3u);
    // Reset and ClearShowingCache are the Api's clear hooks.
    dialog().Add(letters("라"));
    api().ClearDisplay();
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_TRUE(dialog().showingWords.empty());
    EXPECT_FALSE(dialog().showingDelFlag);
}

}  // namespace
