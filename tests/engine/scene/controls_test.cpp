// The press button and the slider, driven by touches in design coordinates and drawn for real.
#include "engine/gfx/GfxFixture.h"

#include "engine/gfx/Texture.h"
#include "engine/scene/Button.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace gfxtest;

namespace {

// Every picture in these tests is one flat colour, so the colour read at a point tells which part
// of a control was drawn there.
std::shared_ptr<Texture> tex(int w, int h, Color4B c) { return Texture::fromImage(solid(w, h, c)); }

}  // namespace

// The button sizes itself from its title plus margins and switches picture and title colour with
// the touch. After a change the first sample goes through pixelAt and further points of the same
// frame through readBack; keep that order when adding checks.
TEST_F(GfxTest, ButtonHighlightsWhilePressedAndFiresWhenReleasedInside) {
    auto normal = NineSliceSprite::create(tex(30, 30, {0, 0, 255, 255}), {{10, 10}, {10, 10}});
    auto lit = NineSliceSprite::create(tex(30, 30, {255, 255, 0, 255}), {{10, 10}, {10, 10}});
    auto b = Button::create(normal, lit);
    auto title = ColorLayer::create({255, 255, 255}, 255, {40, 10});
    // A ColorLayer is placed by its lower left corner whatever its anchor. This makes the title
    // sit by its anchor instead, as a sprite does.
    title->setIgnoreAnchorPointForPosition(false);
    b->setTitle(title);
    // The first colour shows at rest, the second while pressed. The title is white, so the tint
    // comes out on screen unchanged.
    b->setTitleColors({159, 168, 176}, {255, 255, 255});
    // The margins count on both sides: 40 + 2 * 20 = 80 wide and 10 + 2 * 10 = 30 high.
    b->setMargins(20, 10);
    // Centred here, the button covers 60..140 by 75..105 and its title 80..120 by 85..95.
    b->setPosition(100, 90);
    scene_->addChild(b);
    EXPECT_EQ(b->contentSize(), (Size{80, 30}));
    // (65, 80) is inside the button but left of the title, so it shows the background picture;
    // (100, 90) shows the title.
    EXPECT_TRUE(near(pixelAt(65, 80), {0, 0, 255, 255}));
    EXPECT_TRUE(near(readBack(100, 90), {159, 168, 176, 255}));

    int presses = 0;
    b->setOnPress([&](Button&) { ++presses; });
    EXPECT_FALSE(b->touchBegan({30, 90}));  // outside
    ASSERT_TRUE(b->touchBegan({70, 90}));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_TRUE(near(pixelAt(65, 80), {255, 255, 0, 255}));
    EXPECT_TRUE(near(readBack(100, 90), {255, 255, 255, 255}));
    b->touchMoved({200, 90});  // dragged off: no longer lit
    EXPECT_FALSE(b->isHighlighted());
    // The press is decided by where the touch ends: x = 200 is past the right edge at 140, so
    // nothing fires.
    b->touchEnded({200, 90});
    EXPECT_EQ(presses, 0);
    ASSERT_TRUE(b->touchBegan({70, 90}));
    // The release may be at another point than the start, as long as it is inside the box.
    b->touchEnded({130, 100});
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(b->isHighlighted());

    b->setEnabled(false);
    EXPECT_FALSE(b->touchBegan({70, 90}));
    b->setEnabled(true);

    // A wider title widens the button.
    title->setContentSize({100, 10});
    // The new width, 100 + 2 * 20 = 140, is checked after a frame has been drawn, not straight
    // after the title changes.
    draw();
    EXPECT_EQ(b->contentSize(), (Size{140, 30}));
}

TEST_F(GfxTest, SliderShowsItsValueAndFollowsTheThumb) {
    // Track, fill and thumb, in that order. The track is 100 wide and the values run from 0 to
    // 100, so one unit of value is one point of x.
    auto s = Slider::create(tex(100, 10, {80, 80, 80, 255}), tex(100, 10, {0, 255, 0, 255}), tex(10, 20, {255, 0, 0, 255}));
    ASSERT_FALSE(s->empty());
    s->setAnchorPoint({0, 0.5f});
    s->setPosition(50, 100);  // track 50..150, y 95..105
    scene_->addChild(s);
    std::vector<float> changes;
    s->setOnChange([&](Slider&, float v) { changes.push_back(v); });

    // A value set from code does not call the change handler; the touches below do.
    s->setValue(40);
    EXPECT_TRUE(changes.empty());
    // At 40 the fill ends at x = 90 and the thumb covers 85..95 by 90..110. So x = 60 is filled, x
    // = 120 is bare track, and y = 108 is above the track's top edge at 105, where the thumb alone
    // reaches.
    EXPECT_TRUE(near(pixelAt(60, 100), {0, 255, 0, 255}));   // filled
    EXPECT_TRUE(near(readBack(120, 100), {80, 80, 80, 255}));  // track
    EXPECT_TRUE(near(readBack(90, 108), {255, 0, 0, 255}));   // thumb at 40 sticks out
    s->setValue(250);
    EXPECT_FLOAT_EQ(s->value(), 100);

    // The thumb stands at the far end, yet a touch anywhere on the track is taken and moves the
    // value there: 75 - 50 = 25.
    ASSERT_TRUE(s->touchBegan({75, 100}));
    EXPECT_FLOAT_EQ(s->value(), 25);
    s->touchMoved({300, 100});
    EXPECT_FLOAT_EQ(s->value(), 100);
    s->touchMoved({0, 100});
    s->touchEnded({0, 100});
    EXPECT_FLOAT_EQ(s->value(), 0);
    // One entry per changed value. Ending at the point of the last move adds no second 0, and the
    // two setValue calls left no entry.
    EXPECT_EQ(changes, (std::vector<float>{25, 100, 0}));
    EXPECT_FALSE(s->touchBegan({100, 150}));

    s->setEnabled(false);
    EXPECT_FALSE(s->touchBegan({75, 100}));
    // A touch taken at x = 75 would have made this 25.
    EXPECT_FLOAT_EQ(s->value(), 0);

    // Missing pictures give a slider that reports itself empty, not a null pointer, so the result
    // can be asked directly. The capture must be closed by GetCapturedStderr before another one
    // starts.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Slider::createFromFiles(director_->textures(), "/no/track.png", "/no/fill.png", "/no/thumb.png")->empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/no/track.png"), std::string::npos);
}

// A handler that takes its own control off the screen, the control's last owner, and goes on using
// what it captured: the control and the handler live until the handler returns.
TEST_F(GfxTest, ControlsSurviveAHandlerThatRemovesThem) {
    std::vector<std::string> log;
    {
        auto b = Button::create(ColorLayer::create({0, 0, 255}, 255, {40, 20}), nullptr);
        b->setPosition(100, 90);
        scene_->addChild(b);
        std::string name = "button";
        // The name is captured by copy, so it lives inside the handler itself. Were the handler
        // destroyed during removeFromParent, the next line would read a dead string.
        b->setOnPress([&log, name](Button& self) {
            self.removeFromParent();
            log.push_back(name + " pressed");
        });
        ASSERT_TRUE(b->touchBegan({100, 90}));
        std::weak_ptr<Button> weak = b;
        Button* held = b.get();  // as a touch listener holds it
        // From here the scene's child list holds the last owning reference, and held is a plain
        // pointer that keeps nothing alive.
        b.reset();
        held->touchEnded({100, 90});
        // The control may outlive the removal until touchEnded returns, but no longer: nothing
        // else may keep a reference to it.
        EXPECT_TRUE(weak.expired());
    }
    {
        auto s = Slider::create(tex(100, 10, {80, 80, 80, 255}), tex(100, 10, {0, 255, 0, 255}),
                                tex(10, 20, {255, 0, 0, 255}));
        s->setAnchorPoint({0, 0.5f});
        s->setPosition(50, 100);
        scene_->addChild(s);
        std::string name = "slider";
        s->setOnChange([&log, name](Slider& self, float) {
            self.removeFromParent();
            log.push_back(name + " moved");
        });
        std::weak_ptr<Slider> weak = s;
        Slider* held = s.get();
        s.reset();
        // The slider calls its handler from touchBegan already, so it is removed in the middle of
        // that call and must still return its answer.
        EXPECT_TRUE(held->touchBegan({75, 100}));
        EXPECT_TRUE(weak.expired());
    }
    // Both entries are written after the removal, so they show that each handler ran to its end
    // with its captures intact.
    EXPECT_EQ(log, (std::vector<std::string>{"button pressed", "slider moved"}));
    EXPECT_TRUE(scene_->children().empty());
}

// A slider that cannot be seen takes no touch: not under a hidden parent, not flattened to nothing
// by a zero scale (where every point of the screen would map onto its track).
TEST_F(GfxTest, HiddenOrFlattenedControlsTakeNoTouch) {
    struct Case {
        const char* what;
        // Gets both nodes, so one list can hold ways of hiding that act on the parent and ways
        // that act on the control.
        std::function<void(Node& parent, Node& control)> hide;
    };
    const Case cases[] = {
        {"hidden parent", [](Node& parent, Node&) { parent.setVisible(false); }},
        {"zero scale", [](Node&, Node& control) { control.setScale(0); }},
        {"parent with zero height", [](Node& parent, Node&) { parent.setScaleY(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = Node::create();
        scene_->addChild(parent);
        auto s = Slider::create(tex(100, 10, {80, 80, 80, 255}), tex(100, 10, {0, 255, 0, 255}),
                                tex(10, 20, {255, 0, 0, 255}));
        s->setAnchorPoint({0, 0.5f});
        s->setPosition(50, 100);
        s->setValue(40);
        parent->addChild(s);
        auto b = Button::create(ColorLayer::create({0, 0, 255}, 255, {40, 20}), nullptr);
        b->setPosition(200, 100);
        parent->addChild(b);
        // Both controls take a touch while visible, so the refusals further down can be put down
        // to the hiding. The touch also moves the slider from 40 to 25.
        ASSERT_TRUE(s->touchBegan({75, 100}));
        s->touchEnded({75, 100});
        ASSERT_TRUE(b->touchBegan({200, 100}));
        b->touchCancelled();

        c.hide(*parent, *s);
        c.hide(*parent, *b);
        // Far from the track on purpose: a zero scale must not let a distant point count as a hit.
        EXPECT_FALSE(s->touchBegan({300, 20}));
        EXPECT_FALSE(s->touchBegan({75, 100}));
        // Still the 25 of the first touch, so the refused ones changed nothing.
        EXPECT_FLOAT_EQ(s->value(), 25);
        EXPECT_FALSE(b->touchBegan({200, 100}));
        scene_->removeAllChildren();
    }
}

// A slider given the dispatcher takes its touches itself while it is in the running scene, and
// leaves them to every other listener too.
TEST_F(GfxTest, ASliderListensOnTheDispatcherWhileOnScreen) {
    InputDispatcher& input = director_->input();
    int othersBegan = 0, othersEnded = 0;
    TouchListener other;
    // Returning true claims the touch, and the slider must get it all the same.
    other.began = [&](const Touch&) { ++othersBegan; return true; };
    other.ended = [&](const Touch&) { ++othersEnded; };
    ListenerId otherId = input.addTouchListener(other);

    auto s = Slider::create(tex(100, 10, {80, 80, 80, 255}), tex(100, 10, {0, 255, 0, 255}),
                            tex(10, 20, {255, 0, 0, 255}));
    s->setAnchorPoint({0, 0.5f});
    s->setPosition(50, 100);  // track 50..150
    s->attachInput(&input);
    std::vector<float> changes;
    s->setOnChange([&](Slider&, float v) { changes.push_back(v); });
    auto touch = [&](TouchPhase phase, float x, float y) { input.dispatchTouches(phase, {{0, x, y}}); };

    // The slider has its dispatcher but no scene, so it stays deaf. The other listener does count
    // this touch.
    touch(TouchPhase::Began, 75, 100);  // not on screen yet
    touch(TouchPhase::Ended, 75, 100);
    EXPECT_TRUE(changes.empty());

    scene_->addChild(s);
    touch(TouchPhase::Began, 75, 100);
    touch(TouchPhase::Moved, 125, 300);  // a drag may leave the box
    // The end of a touch sets the value too: 150 - 50 = 100, a point no move had reached.
    touch(TouchPhase::Ended, 150, 300);
    EXPECT_EQ(changes, (std::vector<float>{25, 75, 100}));
    touch(TouchPhase::Began, 75, 160);  // outside: not claimed, so its moves do nothing
    touch(TouchPhase::Moved, 60, 100);
    touch(TouchPhase::Ended, 60, 100);
    EXPECT_EQ(changes.size(), 3u);
    // Three touches so far: before the slider was on screen, on its track, and above it. The other
    // listener saw them all.
    EXPECT_EQ(othersBegan, 3);
    EXPECT_EQ(othersEnded, 3);

    s->removeFromParent();
    touch(TouchPhase::Began, 75, 100);
    touch(TouchPhase::Ended, 75, 100);
    EXPECT_EQ(changes.size(), 3u);
    // Coming back on screen starts the listening again without a second attachInput.
    scene_->addChild(s);
    // Half a point into the track gives 0.5, so values are not rounded to whole numbers.
    touch(TouchPhase::Began, 50.5f, 100);
    touch(TouchPhase::Ended, 50.5f, 100);
    EXPECT_NEAR(changes.back(), 0.5f, 1e-4);

    // A handler that takes the slider off the screen mid-drag ends its listening there.
    s->setOnChange([&](Slider& self, float v) {
        changes.push_back(v);
        self.removeFromParent();
    });
    std::weak_ptr<Slider> weak = s;
    s.reset();
    const std::size_t before = changes.size();
    // The touch sets 50, a change from 0.5, so the handler runs and drops the last owner. The move
    // and the end that follow must find no listener left behind.
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 120, 100);
    touch(TouchPhase::Ended, 120, 100);
    EXPECT_EQ(changes.size(), before + 1);
    EXPECT_TRUE(weak.expired());
    // This listener refers to counters local to the test, while the dispatcher belongs to the
    // fixture and outlives them.
    input.removeListener(otherId);
}
