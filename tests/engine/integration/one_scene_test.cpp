// A window showing a sprite, a Korean label, a shader node and a video frame at once, with a sound
// playing; the drawn frame is checked pixel by pixel at sampled points.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/media/AudioEngine.h"
#include "engine/Director.h"
#include "engine/text/Label.h"
#include "engine/gfx/Program.h"
#include "engine/media/Scheduler.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextSystem.h"
#include "engine/gfx/Texture.h"
#include "engine/media/VideoPlayer.h"
#include "engine/gfx/Window.h"
#include "engine/gfx/GfxFixture.h"
#include "TempFolder.h"
#include "engine/media/TestClip.h"
#include "engine/media/TestMedia.h"

using namespace engine;
using gfxtest::near;

namespace {

constexpr int kW = 400, kH = 240;

// The uniform as grey, over the whole quad.
const char* kVertex = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
void main() { gl_Position = u_MVPMatrix * a_position; }
)";
// The colour comes from the uniform alone and no texture is sampled, so grey on screen can only
// come from this program and its state.
const char* kGrey = R"(
precision mediump float;
uniform float u_grey;
void main() { gl_FragColor = vec4(vec3(u_grey), 1.0); }
)";

// Rows come bottom first, which matches the scene's upward y, so sample points can use scene
// coordinates unchanged. RGBA rows are multiples of 4 bytes, so the default pack alignment adds no
// padding.
std::vector<Color4B> readScreen() {
    std::vector<Color4B> pixels(static_cast<size_t>(kW) * kH);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace

// Writes all media into a temporary folder, builds one scene from it, runs a few frames through
// the director, then draws the scene once more by hand to read the pixels back. Window, audio and
// scheduler are declared before the director and the nodes, so they are destroyed after them; the
// video node was given both the scheduler and the audio engine.
TEST(EngineIntegration, OneSceneDrawsSpriteLabelShaderAndVideoWhileASoundPlays) {
    // Has to run before the AudioEngine below opens a device.
    testing_support::useDummyAudioUnlessSet();
    testing_support::TempFolder dir;
    // These unnamed streams close at the end of their statement, so the files are complete before
    // anything loads them.
    std::ofstream(dir.file("grey.vsh")) << kVertex;
    std::ofstream(dir.file("grey.fsh")) << kGrey;
    auto png = encodePng(gfxtest::solid(40, 40, {200, 40, 160, 255}));
    std::ofstream(dir.file("face.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // Ten frames of 64 x 48 without sound.
    ASSERT_TRUE(testing_support::writeTestClip(dir.file("clip.avi"), 64, 48, 10, 1.0, false));
    testing_support::writeToneWav(dir.file("tone.wav"), 1.0);

    // Window and design size are equal, so one scene unit is one pixel and the sample points below
    // need no scaling.
    auto window = Window::open({"integration", kW, kH, false, {kW, kH}});
    ASSERT_NE(window, nullptr);
    AudioEngine audio;
    ASSERT_TRUE(audio.isOpen());
    Scheduler scheduler;
    Director director(*window);
    director.setFixedStep(true);
    // The video gets its time from this scheduler, which only moves on through the director's
    // tick.
    director.setTick([&](float dt) { scheduler.tick(dt); });
    auto text = std::make_shared<TextSystem>();

    auto scene = Node::create();
    auto sprite = Sprite::createFromFile(director.textures(), dir.file("face.png"));
    ASSERT_FALSE(sprite->empty());
    sprite->setPosition(60, 60);
    scene->addChild(sprite);

    auto label = Label::create(text, "안녕하세요 한국어", "NanumGothic", 32);
    label->setTextColor({255, 220, 0, 255});
    label->setPosition(200, 190);
    scene->addChild(label);

    auto program = Program::fromFiles(dir.file("grey.vsh"), dir.file("grey.fsh"));
    ASSERT_NE(program, nullptr);
    auto state = std::make_shared<ProgramState>(program);
    state->setFloat("u_grey", 0.5f);
    // The texture is white, so if the sprite fell back to ordinary drawing it would show white and
    // fail the grey check.
    auto shaded = Sprite::createWithTexture(Texture::fromImage(gfxtest::solid(40, 40, {255, 255, 255, 255})));
    shaded->setProgramState(state);
    shaded->setPosition(160, 60);
    scene->addChild(shaded);

    auto video = VideoPlayer::create(dir.file("clip.avi"), scheduler, &audio);
    ASSERT_TRUE(video->isOpen());
    video->setLockstep(true);
    video->setPosition(300, 60);
    scene->addChild(video);
    director.runScene(scene);

    int sound = audio.play(dir.file("tone.wav"), false, 1);
    ASSERT_GE(sound, 0);
    EXPECT_EQ(audio.state(sound), AudioState::Playing);
    // The same file is played again while the first sound is still going, and must get an id of
    // its own.
    EXPECT_NE(audio.play(dir.file("tone.wav"), false, 1), sound) << "ids are never given twice";

    video->play();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(director.frame());
    // The bound is below the six calls, so a frame() that finds nothing new to draw is allowed.
    EXPECT_GE(director.framesDrawn(), 2u);

    // The frame once more into the back buffer, read before it is presented.
    director.requestRedraw();
    int w = 0, h = 0;
    window->drawableSize(w, h);
    // readScreen and at() both assume rows of kW pixels; a drawable of another width would shift
    // every sample.
    ASSERT_EQ(w, kW);
    director.renderer().beginScreen(w, h, window->designSize(), {0, 0, 0, 1});
    scene->visit(director.renderer(), Mat4::identity());
    // Draws still queued in the renderer have to reach GL before the pixels are read.
    director.renderer().flush();
    auto pixels = readScreen();
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kW + x]; };

    // The 40 x 40 sprite centred on (60, 60) covers 40 to 80 both ways, so 78 is just inside and
    // 82 just outside.
    EXPECT_TRUE(near(at(60, 60), {200, 40, 160, 255}));
    EXPECT_TRUE(near(at(78, 78), {200, 40, 160, 255}));
    EXPECT_TRUE(near(at(82, 60), {0, 0, 0, 255}));

    // 0.5 * 255 is 127.5, which may round either way, hence the tolerance of 2.
    EXPECT_TRUE(near(at(160, 60), {128, 128, 128, 255}, 2));
    EXPECT_TRUE(near(at(142, 42), {128, 128, 128, 255}, 2));

    // The 64 x 48 frame centred on (300, 60) spans x 268 to 332 and y 36 to 84. Lossy video and
    // its colour conversion need the wide tolerance.
    EXPECT_TRUE(near(at(300, 76), {255, 0, 0, 255}, 24));   // top half red
    EXPECT_TRUE(near(at(300, 44), {0, 0, 255, 255}, 24));   // bottom half blue
    EXPECT_TRUE(near(at(340, 60), {0, 0, 0, 255}));

    // The label's letters: full-coverage pixels in the text colour, all inside its box.
    Rect box = label->boundingBox();
    ASSERT_GT(box.size.width, 100);
    int inked = 0, strays = 0;
    // The scan starts at 120, above the sprites and the video, whose highest edge is at 84, so
    // only the label can leave ink there.
    for (int y = 120; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color4B c = at(x, y);
            // Nearly black pixels count as background. Blended letter edges that are brighter must
            // still lie inside the box, but only full text colour counts as inked.
            if (c.r < 40 && c.g < 40) continue;
            // One pixel of slack on each side allows for rounding of the box.
            bool inside = x >= box.origin.x - 1 && x <= box.origin.x + box.size.width + 1 && y >= box.origin.y - 1 &&
                          y <= box.origin.y + box.size.height + 1;
            if (!inside) ++strays;
            else if (near(c, {255, 220, 0, 255}, 3)) ++inked;
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(strays, 0);

    audio.stop(sound);
    EXPECT_EQ(audio.state(sound), AudioState::Unknown);
    director.runScene(nullptr);
}
