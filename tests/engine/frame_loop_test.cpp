// The frame loop: fixed steps, the scheduler hook, actions, and no redraw of a still screen.
#include "engine/gfx/GfxFixture.h"

#include <SDL.h>

#include <functional>
#include <typeinfo>

#include "engine/scene/Action.h"
#include "engine/scene/Button.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Program.h"
#include "engine/scene/RenderTexture.h"

using namespace engine;
using namespace gfxtest;

// The first frame draws the newly added layer, so the count taken after it is the baseline that
// the five still frames must not raise.
TEST_F(GfxTest, StillFramesAreNotDrawnButTheSchedulerTicks) {
    auto& d = *director_;
    d.setFixedStep(true);
    std::vector<float> ticks;
    d.setTick([&](float dt) { ticks.push_back(dt); });
    auto layer = ColorLayer::create({255, 0, 0}, 255, {10, 10});
    scene_->addChild(layer);
    d.frame();
    uint64_t drawn = d.framesDrawn();
    for (int i = 0; i < 5; ++i) d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn);
    // One tick for the first frame and one for each of the five still ones: the tick runs whether
    // or not the frame is drawn.
    EXPECT_EQ(ticks.size(), 6u);
    for (float dt : ticks) EXPECT_FLOAT_EQ(dt, 1.0f / 60);

    // One change is worth exactly one drawn frame; the frame after it finds the screen still
    // again.
    layer->setOpacity(100);
    d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn + 1);
    d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn + 1);

    // A running action changes the screen every frame until it ends.
    layer->runAction(std::make_unique<MoveBy>(0.5f, Vec2{30, 0}));
    // Forty steps of 1/60 s are about 0.67 s, so the 0.5 s move, some 30 steps long, ends inside
    // the loop. The opacity change already accounts for one frame past `drawn`, which leaves at
    // least 29 for the move to draw.
    for (int i = 0; i < 40; ++i) d.frame();
    EXPECT_NEAR(layer->position().x, 30, 0.01f);
    uint64_t afterMove = d.framesDrawn();
    EXPECT_GE(afterMove, drawn + 30);
    for (int i = 0; i < 5; ++i) d.frame();
    EXPECT_EQ(d.framesDrawn(), afterMove);
    // The director is shared by the whole suite and the tick captures the local `ticks` by
    // reference, so it must be cleared before the test returns.
    d.setTick(nullptr);
}

TEST_F(GfxTest, ChangesThatLeaveTheScreenAsItWasDrawNothing) {
    auto& d = *director_;
    d.setFixedStep(true);
    auto red = Texture::create(4, 4, TextureFormat::RGBA8, nullptr);
    // Same size and format as `red`, so the case that swaps them differs only in which texture
    // object is set.
    auto blue = Texture::create(4, 4, TextureFormat::RGBA8, nullptr);
    auto sprite = Sprite::createWithTexture(red);
    sprite->setOpacity(200);
    scene_->addChild(sprite);
    d.frame();
    const uint64_t drawn = d.framesDrawn();

    struct Case {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    // The cases run in order on one sprite, each starting from what the one before left. The cases
    // that draw nothing come first, while the sprite still has its opacity of 200, its white
    // colour and the full 4 x 4 rectangle.
    const Case cases[] = {
        {"the same opacity", [&] { sprite->setOpacity(200); }, false},
        {"the same colour", [&] { sprite->setColor({255, 255, 255}); }, false},
        {"the same texture", [&] { sprite->setTexture(red); }, false},
        {"the same rectangle", [&] { sprite->setTextureRect({{0, 0}, {4, 4}}); }, false},
        {"a fade to where it stands", [&] { sprite->runAction(std::make_unique<FadeTo>(0.2f, 200)); }, false},
        {"another texture", [&] { sprite->setTexture(blue); }, true},
        {"another rectangle", [&] { sprite->setTextureRect({{0, 0}, {2, 4}}); }, true},
        {"another opacity", [&] { sprite->setOpacity(120); }, true},
        {"another colour", [&] { sprite->setColor({255, 0, 0}); }, true},
    };
    uint64_t before = drawn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Twenty steps are about 0.33 s, enough for the 0.2 s fade to run to its end within its
        // own case.
        for (int i = 0; i < 20; ++i) d.frame();
        EXPECT_EQ(d.framesDrawn() > before, c.draws);
        // The baseline moves on after each case, so a redraw counts only for the case that caused
        // it.
        before = d.framesDrawn();
    }
    sprite->removeFromParent();
}

TEST_F(GfxTest, FixedStepRunsAsFastAsItCanRealTimeKeepsThePace) {
    auto& d = *director_;
    float simulated = 0;
    d.setTick([&](float dt) { simulated += dt; });
    d.setFixedStep(true);
    uint64_t start = SDL_GetTicks64();
    for (int i = 0; i < 60; ++i) d.frame();
    EXPECT_NEAR(simulated, 1.0f, 1e-4f);
    EXPECT_LT(SDL_GetTicks64() - start, 900u);  // far less than the second it simulates

    // Nothing in the fixture resets this mode between tests, so a test that depends on fixed steps
    // sets it itself.
    d.setFixedStep(false);
    simulated = 0;
    int frames = 0;
    d.setTick([&](float dt) {
        simulated += dt;
        // Ending the loop from inside the twelfth tick is what lets `run()` below return.
        if (++frames == 12) d.end();
    });
    start = SDL_GetTicks64();
    d.run();
    uint64_t spent = SDL_GetTicks64() - start;
    // Twelve frames at 1/60 s take 200 ms; the bound leaves 50 ms of slack.
    EXPECT_GE(spent, 150u);  // about 12 frames at 1/60 s
    // In real time the steps handed to the tick must add up to the time that passed on the clock,
    // within 50 ms.
    EXPECT_NEAR(simulated, spent / 1000.0f, 0.05f);
    d.setTick(nullptr);
}

TEST_F(GfxTest, ReplacingTheSceneMakesTheOldOneLeave) {
    auto& d = *director_;
    int left = 0;
    // The comparison adds 1 for Exit and 0 for every other event, so `left` counts exits alone.
    scene_->addEventHandler("t", [&](Node&, NodeEvent e) { left += e == NodeEvent::Exit; });
    auto next = Node::create();
    next->addChild(ColorLayer::create({0, 0, 255}, 255, {kW, kH}));
    d.runScene(next);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(scene_->isRunning());
    EXPECT_TRUE(next->isRunning());
    // The new scene was given no size here; it has the design size once it is run.
    EXPECT_EQ(next->contentSize(), (Size{kW, kH}));
    uint64_t drawn = d.framesDrawn();
    d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn + 1);
    // The fixture's `draw()` visits `scene_`, so it has to follow the scene the director runs.
    scene_ = next;
}

TEST_F(GfxTest, RenderTextureFilledFromTheTickShowsOnScreen) {
    auto& d = *director_;
    d.setFixedStep(true);
    auto rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt->target(), nullptr);
    rt->setPosition(100, 100);
    auto content = Node::create();
    auto layer = ColorLayer::create({255, 128, 0}, 255, {32, 64});
    content->addChild(layer);
    scene_->addChild(rt);
    int renders = 0;
    d.setTick([&](float) {
        rt->render(d.renderer(), *content, {0, 0, 1, 1});
        ++renders;
    });
    uint64_t drawn = d.framesDrawn();
    d.frame();
    d.frame();
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(d.framesDrawn(), drawn + 2);  // new content each frame
    Image img = rt->target()->readPixels();
    auto px = [&](int x, int y) {
        const uint8_t* p = img.at(x, y);
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // The layer fills the left 32 of the texture's 64 columns: x = 10 falls on it, x = 50 on the
    // blue the texture was cleared to.
    EXPECT_TRUE(near(px(10, 10), {255, 128, 0, 255}));
    EXPECT_TRUE(near(px(50, 10), {0, 0, 255, 255}));
    d.setTick(nullptr);
    // The scene drawn as a whole shows the texture where the node stands.
    EXPECT_TRUE(near(pixelAt(80, 100), {255, 128, 0, 255}));
    // The 64-wide texture is centred on x = 100 and spans 68 to 132: 80 lies in its orange half,
    // 120 in its blue half. This reads the buffer that `pixelAt` has just drawn.
    EXPECT_TRUE(near(readBack(120, 100), {0, 0, 255, 255}));
}

TEST_F(GfxTest, DesignAreaIsStretchedOverTheWholeWindow) {
    window_->setDesignSize({640, 360});  // twice the window's size
    auto layer = ColorLayer::create({0, 255, 0}, 255, {320, 180});
    layer->setPosition(320, 180);  // the upper right quarter of the design area
    scene_->addChild(layer);
    // The coordinates go straight to `glReadPixels`, so here they are window pixels, half the
    // design numbers. The layer's corner at design (320, 180) lands on pixel (160, 90), and the
    // three reads below probe two pixels to either side of it.
    EXPECT_TRUE(near(pixelAt(kW * 3 / 4, kH * 3 / 4), {0, 255, 0, 255}));
    EXPECT_TRUE(near(readBack(kW / 2 + 2, kH / 2 + 2), {0, 255, 0, 255}));
    EXPECT_TRUE(near(readBack(kW / 2 - 2, kH / 2 + 2), {0, 0, 0, 255}));
    EXPECT_TRUE(near(readBack(kW / 2 + 2, kH / 2 - 2), {0, 0, 0, 255}));
    // Window points (y down) to design points (y up).
    Vec2 p = window_->toDesign(kW / 4.0f, kH / 4.0f);
    // Window point (80, 45) doubles to x = 160, and y is flipped first: (180 - 45) * 2 = 270.
    EXPECT_FLOAT_EQ(p.x, 160);
    EXPECT_FLOAT_EQ(p.y, 270);
    // The window is shared by the suite, so its design size is put back; the top-left window point
    // then maps to y = 180.
    window_->setDesignSize({kW, kH});
    p = window_->toDesign(0, 0);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, kH);
}

// The loop hands the system's events to its input dispatcher as engine events in design coordinates.
TEST_F(GfxTest, TheFramesInputReachesTheDispatcherInDesignPoints) {
    auto& d = *director_;
    window_->setDesignSize({640, 360});  // twice the window's size
    std::vector<Touch> began;
    std::vector<KeyEvent> keys;
    ListenerId touches = d.input().addTouchListener({[&](const Touch& t) {
                                                         began.push_back(t);
                                                         return true;
                                                     },
                                                     {}, {}, {}, false});
    ListenerId keyListener = d.input().addKeyListener([&](const KeyEvent& k) { keys.push_back(k); });
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 10;
    press.button.y = 20;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // `SDL_PushEvent` returns 1 only when the event was queued; 0 means a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    d.frame();
    // Done before the size checks below, because a failed ASSERT returns at once and would leave
    // the shared dispatcher with listeners that refer to this test's local vectors.
    window_->setDesignSize({kW, kH});
    d.input().removeListener(touches);
    d.input().removeListener(keyListener);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0].id, 0);
    EXPECT_FLOAT_EQ(began[0].x, 20);
    // The press at window (10, 20) gives x = 10 * 2 = 20 and y = (180 - 20) * 2 = 320.
    EXPECT_FLOAT_EQ(began[0].y, 320);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, KeyCode::Escape);
    EXPECT_TRUE(keys[0].pressed);
    // The touch that began is ended, so that the next test starts with no touch held.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&release), 1);
    d.frame();
}

TEST_F(GfxTest, NewUniformValuesAreDrawnOnAStillScreen) {
    auto& d = *director_;
    d.setFixedStep(true);
    auto rt = RenderTexture::create(16, 16);
    scene_->addChild(rt);
    auto onPicture = std::make_shared<ProgramState>(d.renderer().plainProgram());
    rt->sprite().setProgramState(onPicture);
    auto onLayer = std::make_shared<ProgramState>(d.renderer().plainProgram());
    auto layer = ColorLayer::create({255, 0, 0}, 255, {10, 10});
    layer->setProgramState(onLayer);
    scene_->addChild(layer);
    d.frame();
    uint64_t drawn = d.framesDrawn();
    d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn);
    // Each state is changed alone and must cause exactly one drawn frame, both for the render
    // texture's inner sprite and for a node directly in the scene.
    for (auto* state : {onPicture.get(), onLayer.get()}) {
        state->setFloat("threshold", 0.5f);
        d.frame();
        EXPECT_EQ(d.framesDrawn(), ++drawn);
    }
    layer->removeFromParent();
    rt->removeFromParent();
    // This frame takes up the redraw that the two removals may cause, so the baseline after it
    // belongs to the emptied scene.
    d.frame();
    drawn = d.framesDrawn();
    onLayer->setFloat("threshold", 1);  // no longer on screen
    onPicture->setFloat("threshold", 1);
    d.frame();
    EXPECT_EQ(d.framesDrawn(), drawn);
}

TEST_F(GfxTest, NoKindOfNodeAsksForARedrawByBeingDrawn) {
    auto& d = *director_;
    d.setFixedStep(true);
    auto tex = Texture::fromImage(solid(30, 30, {200, 100, 0, 255}));
    auto clip = ClippingNode::create();
    clip->setClipRect({{0, 0}, {50, 50}});
    clip->addChild(Sprite::createWithTexture(tex));
    auto button = Button::create(NineSliceSprite::create(tex, {}), Sprite::createWithTexture(tex));
    button->setTitle(ColorLayer::create({255, 255, 255}, 255, {20, 8}));
    const Node::Ptr nodes[] = {Sprite::createWithTexture(tex), NineSliceSprite::create(tex, {{5, 5}, {20, 20}}),
                               ColorLayer::create({1, 2, 3}, 200, {40, 40}), clip, RenderTexture::create(32, 32),
                               button, Slider::create(tex, tex, tex)};
    // The nodes stay in the scene, so each round also checks the kinds added before. The first
    // frame draws the new node; if drawing it asked for another redraw, one of the two idle frames
    // would raise the count.
    for (auto& n : nodes) {
        n->setOpacity(180);
        n->setPosition(60, 60);
        scene_->addChild(n);
        d.frame();
        uint64_t drawn = d.framesDrawn();
        d.frame();
        d.frame();
        const Node& kind = *n;
        EXPECT_EQ(d.framesDrawn(), drawn) << typeid(kind).name();
    }
}
