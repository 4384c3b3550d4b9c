// The scene's key and gesture hooks and its keyboard and mouse listeners: pausing by tag, hooks
// that change their table while called, the held-Ctrl skip, mouse buttons, the wheel, hover images.
#include "LogCapture.h"
#include "PictureFixture.h"
#include "TouchFixture.h"
#include "api/Timer.h"
#include "api/input/HoverImages.h"
#include "api/nodes/Sprite.h"

namespace {

using apitest::TouchTest;
using engine::KeyCode;
using engine::MouseAction;
using engine::MouseEvent;
using kova::HookPoint;
using kova::Node;
using kova::Scene;

class SceneInput : public TouchTest {
protected:
    // A key hook under the id that logs "id press,code" (and "@x,y" for pointer events).
    void logKeys(const std::string& id, Scene* scene = nullptr) {
        (scene ? *scene : *scene_).registKeyboard(
            id, [this, id](int press, int code, const vm::Value& arg, std::optional<HookPoint> at) {
                std::string s = id + " " + std::to_string(press) + "," + std::to_string(code);
                if (!arg.isNil()) s += " " + arg.toText();
                if (at) s += "@" + vm::numberText(at->x) + "," + vm::numberText(at->y);
                keys_.push_back(s);
            });
    }
    void key(KeyCode code, bool pressed, bool repeat = false) { input().dispatchKey({code, pressed, repeat}); }
    void mouse(MouseAction action, int button, float x, float y, float sx = 0, float sy = 0) {
        input().dispatchMouse({action, button, x, y, sx, sy});
    }
    // The skip is a timer under a fixed id, so finding it in the registry means the skip is on.
    bool ctrlSkip() const { return api_->FindTimer(kova::SceneInput::kCtrlSkipTimer) != nullptr; }

    std::vector<std::string> keys_;
};

TEST_F(SceneInput, KeysReachEveryActiveHookWithPressAndCode) {
    logKeys("a");
    scene_->registKeyboard(
        "b",
        [this](int press, int code, const vm::Value& arg, std::optional<HookPoint> at) {
            keys_.push_back("b " + std::to_string(press) + "," + std::to_string(code) + " " + arg.toText() +
                            (at ? "@" : ""));
        },
        vm::Value("arg"));
    key(KeyCode::Escape, true);
    key(KeyCode::Escape, true, true);  // held: the platform's repeat is no second press
    key(KeyCode::Escape, false);
    key(KeyCode::Space, true);
    // Escape arrives as 6 and Space as 59. For each event the hooks are called in registration
    // order, and the repeat of Escape adds no pair.
    EXPECT_EQ(keys_, (std::vector<std::string>{"a 1,6", "b 1,6 arg", "a 0,6", "b 0,6 arg", "a 1,59", "b 1,59 arg"}));
}

TEST_F(SceneInput, PausingOverwritesTheTagAndPlayingClearsOnlyItsOwn) {
    logKeys("h1");
    logKeys("h2");
    struct Step {
        const char* op;  // "pause", "play" or "regist"
        const char* tag;
        std::vector<std::string> heard;
    };
    // The steps build on one another. The pause under B replaces the tag A, so playing A wakes
    // nobody and only B frees h1 and h2. Playing A again with nothing paused changes nothing.
    const Step steps[] = {
        {"pause", "A", {}},
        {"pause", "B", {}},
        {"play", "A", {}},
        {"regist", "h3", {"h3 1,59"}},  // registered after the pause: active
        {"play", "B", {"h1 1,59", "h2 1,59", "h3 1,59"}},
        {"play", "A", {"h1 1,59", "h2 1,59", "h3 1,59"}},
        {"pause", "A", {}},
        {"play", "A", {"h1 1,59", "h2 1,59", "h3 1,59"}},
    };
    for (const Step& s : steps) {
        const std::string op = s.op;
        if (op == "pause") scene_->pauseAllKeyboard(s.tag);
        else if (op == "play") scene_->playAllKeyboard(s.tag);
        else logKeys(s.tag);
        keys_.clear();
        // No release is sent between the steps, and the press is still heard: presses are dropped
        // by the repeat flag, not by remembering which keys are down.
        key(KeyCode::Space, true);
        EXPECT_EQ(keys_, s.heard) << op << " " << s.tag;
    }
}

TEST_F(SceneInput, AHookRegisteredWithAStopValueStartsPausedUnderIt) {
    // The last argument is the stop value: the hook starts as if a pause under modal had already
    // hit it, so a play with that tag wakes it.
    scene_->registKeyboard("p", [this](int, int, const vm::Value&, std::optional<HookPoint>) { keys_.push_back("p"); },
                           {}, vm::Value("modal"));
    key(KeyCode::Space, true);
    EXPECT_TRUE(keys_.empty());
    scene_->playAllKeyboard("modal");
    key(KeyCode::Space, true);
    EXPECT_EQ(keys_, std::vector<std::string>{"p"});
}

TEST_F(SceneInput, HooksMayChangeTheirTableWhileAnEventIsDelivered) {
    scene_->registKeyboard("first", [this](int, int, const vm::Value&, std::optional<HookPoint>) {
        keys_.push_back("first");
        // Not yet reached in this delivery, and so not called in it: the log below holds first
        // alone.
        scene_->unregistKeyboard("second");
        logKeys("new");      // gets the next event, not this one
        logKeys("replaced"); // likewise, though it replaces a hook not yet called
    });
    scene_->registKeyboard("second", [this](int, int, const vm::Value&, std::optional<HookPoint>) {
        keys_.push_back("second");
    });
    scene_->registKeyboard("replaced", [this](int, int, const vm::Value&, std::optional<HookPoint>) {
        keys_.push_back("old replaced");
    });
    key(KeyCode::Space, true);
    EXPECT_EQ(keys_, std::vector<std::string>{"first"});
    keys_.clear();
    // Removed so that the release does not change the table again. In the next log replaced comes
    // before new although it was registered later: a replacement keeps the place of the hook it
    // replaces.
    scene_->unregistKeyboard("first");
    key(KeyCode::Space, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"replaced 0,59", "new 0,59"}));
}

TEST_F(SceneInput, AHookThatMakesANewSceneEndsTheOldScenesDelivery) {
    scene_->registKeyboard("swap", [this](int, int, const vm::Value&, std::optional<HookPoint>) {
        keys_.push_back("swap");
        scene_ = Scene::create(api());  // the old scene's last owner lets go
        // Still uses the captured this, so the hook being called has to outlive the scene that
        // held it. The new hook hears the release only, not the press it was registered in.
        logKeys("fresh");
    });
    key(KeyCode::Space, true);
    key(KeyCode::Space, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"swap", "fresh 0,59"}));
}

TEST_F(SceneInput, OnlyTheRunningScenesHooksHearAndAGoneScenesListenersAreRemoved) {
    // Keeps the old scene alive, so its silence below comes from no longer being the running scene
    // and not from being destroyed.
    auto first = scene_;
    logKeys("old", first.get());
    scene_ = Scene::create(api());
    logKeys("new");
    key(KeyCode::Space, true);
    mouse(MouseAction::Down, 1, 5, 5);
    EXPECT_EQ(keys_, (std::vector<std::string>{"new 1,59", "new 1,1001@5,5"}));
    first.reset();
    keys_.clear();
    key(KeyCode::Space, false);
    EXPECT_EQ(keys_, std::vector<std::string>{"new 0,59"});
}

TEST_F(SceneInput, HeldCtrlAdvancesBothClickCatchersEveryFrameWhileSkippingIsAllowed) {
    std::vector<std::string> calls;
    auto catcher = [&](const std::string& id) {
        auto n = Node::create(api(), id);
        // Logs whether a point came with the call. A skip passes none, so the entries below are
        // bare ids.
        n->onTouchUp = [&calls](std::optional<engine::Vec2> at, Node& node) {
            calls.push_back(node.id + (at ? " at" : ""));
        };
        api().AttachDisplay(n);
    };
    logKeys("k");
    api().SkipAllowStatus = true;
    key(KeyCode::Ctrl, true);
    EXPECT_TRUE(ctrlSkip());
    frames(2);  // neither catcher exists yet: the timer runs and does nothing
    EXPECT_TRUE(calls.empty());
    catcher("KOVA_Dialog_touch");
    catcher("ClickWait");
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"KOVA_Dialog_touch", "ClickWait", "KOVA_Dialog_touch", "ClickWait"}));
    // Withdrawn before the release, so stopping cannot depend on it; otherwise a skip could run on
    // with the key up.
    api().SkipAllowStatus = false;
    key(KeyCode::Ctrl, false);  // stops it whatever the permission
    EXPECT_FALSE(ctrlSkip());
    calls.clear();
    frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(keys_, (std::vector<std::string>{"k 1,14", "k 0,14"}));
}

TEST_F(SceneInput, CtrlWithoutPermissionAndRightCtrlStartNoSkip) {
    logKeys("k");
    key(KeyCode::Ctrl, true);
    EXPECT_FALSE(ctrlSkip());
    key(KeyCode::Ctrl, false);
    // Allowed now, so the missing skip is down to the key: right Ctrl reaches the hooks as 15 but
    // starts none.
    api().SkipAllowStatus = true;
    key(KeyCode::RightCtrl, true);
    EXPECT_FALSE(ctrlSkip());
    key(KeyCode::RightCtrl, false);
    EXPECT_EQ(keys_, (std::vector<std::string>{"k 1,14", "k 0,14", "k 1,15", "k 0,15"}));
}

TEST_F(SceneInput, ALeftClickReachesTheHooksOnceEachWayThroughTheTouchPath) {
    logKeys("k");
    // What the platform sends for a left click: the button, then touch 0.
    mouse(MouseAction::Down, 0, 10, 20);
    press(10, 20);
    mouse(MouseAction::Up, 0, 12, 22);
    release(12, 22);
    // Two entries and not four: the button 0 events add none, and the touch is what arrives as
    // 1000, at the point of each event.
    EXPECT_EQ(keys_, (std::vector<std::string>{"k 1,1000@10,20", "k 0,1000@12,22"}));
}

TEST_F(SceneInput, OtherMouseButtonsGoToTheRawCallbacksThenToTheHooksAs1000PlusTheButton) {
    std::vector<std::string> raw;
    touch().addTouchBeganCallback("r", [&](double x, double y, double b) {
        raw.push_back("began " + vm::numberText(x) + "," + vm::numberText(y) + "," + vm::numberText(b));
    });
    touch().addTouchEndedCallback("r", [&](double x, double y, double b) {
        raw.push_back("ended " + vm::numberText(x) + "," + vm::numberText(y) + "," + vm::numberText(b));
    });
    // Throws on each release. The error is logged, and the hooks still get their release events
    // and the other callback its entries.
    touch().addTouchEndedCallback("bad", [](double, double, double) { throw std::runtime_error("raw failed"); });
    logKeys("k");
    testing_support::LogCapture log;
    for (int button : {1, 2, 4}) {
        mouse(MouseAction::Down, button, 30, 40);
        mouse(MouseAction::Up, button, 31, 41);
    }
    EXPECT_EQ(keys_, (std::vector<std::string>{"k 1,1001@30,40", "k 0,1001@31,41", "k 1,1002@30,40",
                                               "k 0,1002@31,41", "k 1,1004@30,40", "k 0,1004@31,41"}));
    EXPECT_EQ(raw.size(), 6u);
    EXPECT_EQ(raw[0], "began 30,40,1");
    EXPECT_EQ(raw[5], "ended 31,41,4");
    EXPECT_TRUE(log.contains("raw failed"));
}

TEST_F(SceneInput, TheWheelScrollsAShowingBacklogAndReachesTheHooksOnlyWhenNotTaken) {
    bool showing = true, pastTop = false;
    std::vector<double> scrolled, rawMoves;
    api().hooks.backlogShowing = [&] { return showing; };
    // True means the backlog took the scroll and the hooks do not see it. Past the top it is still
    // asked and still records, but declines.
    api().hooks.backlogScroll = [&](double dy) {
        if (!showing) return false;
        scrolled.push_back(dy);
        return !pastTop;
    };
    // Gets 0, 0 and the vertical wheel amount, whether or not the backlog takes the scroll: the
    // final list has all three.
    touch().addTouchMovedCallback("r", [&](double x, double y, double z) {
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        rawMoves.push_back(z);
    });
    logKeys("k");
    mouse(MouseAction::Scroll, -1, 0, 0, 0, -2);
    // One wheel unit is 30 here: -2 becomes -60.
    EXPECT_EQ(scrolled, std::vector<double>{-60});
    EXPECT_TRUE(keys_.empty());
    pastTop = true;
    mouse(MouseAction::Scroll, -1, 0, 0, 0, 1);
    EXPECT_EQ(keys_, std::vector<std::string>{"k 1,1005@0,1"});
    showing = false;
    mouse(MouseAction::Scroll, -1, 0, 0, 0.5f, 3);
    EXPECT_EQ(scrolled.size(), 2u);
    // For the wheel the point carries the scroll amounts and not the cursor's place: 0.5 and 3 are
    // sx and sy.
    EXPECT_EQ(keys_.back(), "k 1,1005@0.5,3");
    EXPECT_EQ(rawMoves, (std::vector<double>{-2, 1, 3}));
}

class Hover : public apitest::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        png(root_, "btn.png", apitest::kRed, 100, 50);
        png(root_, "btn_on.png", apitest::kGreen, 100, 50);
        // Reference textures to compare with. This rests on sprites of the same picture sharing
        // one texture, and on the two pictures having different ones, which the first test
        // asserts.
        own_ = kova::Sprite::create(api(), "ref_own", std::string("btn.png"), std::nullopt, true)->getTextureName();
        lit_ = kova::Sprite::create(api(), "ref_lit", std::string("btn_on.png"), std::nullopt, true)->getTextureName();
    }
    std::shared_ptr<kova::Sprite> hoverButton(const std::string& id, float x, float y) {
        auto s = kova::Sprite::create(api(), id, std::string("btn.png"), std::string("btn_on.png"), true);
        // Anchored at the corner, so the box runs from the given point: 100 wide and 50 high.
        s->node->setAnchorPoint({0, 0});
        s->node->setPosition(x, y);
        api().AttachDisplay(s);
        return s;
    }
    void moveTo(float x, float y) { api().input().dispatchMouse({MouseAction::Move, -1, x, y}); }
    unsigned own_ = 0, lit_ = 0;
};

TEST_F(Hover, TheCursorInsideShowsTheHoverImageAndOnTheBorderOrOutsideItsOwn) {
    auto s = hoverButton("b", 200, 100);  // 200..300 x 100..150
    s->setVisible(false);                 // hidden sprites change too
    ASSERT_NE(own_, lit_);
    struct Case {
        float x, y;
        bool lit;
    };
    // The edges themselves are outside: 200 and 300 in x and 150 in y give the plain image, one
    // pixel inside gives the lit one.
    const Case cases[] = {{250, 125, true}, {350, 125, false}, {201, 149, true}, {200, 125, false},
                          {250, 150, false}, {299, 101, true},  {300, 101, false}};
    for (const Case& c : cases) {
        moveTo(c.x, c.y);
        EXPECT_EQ(s->getTextureName(), c.lit ? lit_ : own_) << c.x << "," << c.y;
    }
}

TEST_F(Hover, AMoveVisitsOnlyTheHoverSpritesStillInTheRegistry) {
    // Plain nodes must not enter the hover list; with these in the registry the count below is
    // still 3.
    for (int i = 0; i < 50; ++i) {
        auto n = Node::create(api(), "plain" + std::to_string(i));
        api().AttachDisplay(n);
    }
    auto a = hoverButton("a", 0, 0);
    auto b = hoverButton("b", 0, 0);
    hoverButton("b", 500, 500);  // replaces b under its id
    // The replaced b is still listed here, as replacing it does not drop its entry. The next move
    // finds it gone from the registry and leaves a and the new b.
    EXPECT_EQ(api().hoverImages().size(), 3u);
    moveTo(50, 25);
    EXPECT_EQ(api().hoverImages().size(), 2u);
    EXPECT_EQ(a->getTextureName(), lit_);
    EXPECT_EQ(b->getTextureName(), 0u);  // detached: it has exited
    api().DetachDisplay(a);
    moveTo(10, 10);
    EXPECT_EQ(api().hoverImages().size(), 1u);
}

}  // namespace
