// Render targets drawn into, read back and saved as PNG; shader programs with uniforms.
#include "GfxFixture.h"
#include "TempFolder.h"

#include "engine/gfx/Program.h"
#include "engine/gfx/Texture.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace gfxtest;
using testing_support::TempFolder;
using testing_support::writeText;

namespace {

// Hands the texture coordinate on through v_texCoord, which the fragment shaders below must
// declare with the same name and type for the program to link.
const char* kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() { gl_Position = u_MVPMatrix * a_position; v_texCoord = a_texCoord; }
)";

// Only the texture's alpha counts: an opaque red texel with u_grey at 0.5 gives (0.5, 0.5, 0.5,
// 1), about 128 a channel.
const char* kGrey = R"(
precision mediump float;
uniform float u_grey;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() { gl_FragColor = vec4(u_grey, u_grey, u_grey, 1.0) * texture2D(u_texture, v_texCoord).a; }
)";

// Shows the second texture instead of the node's own.
const char* kOther = R"(
precision mediump float;
uniform sampler2D u_other;
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_other, v_texCoord); }
)";

// A red sprite at (50, 50) drawn with the state.
void addRedSprite(Node& scene, std::shared_ptr<ProgramState> state) {
    auto s = Sprite::createWithTexture(Texture::fromImage(solid(20, 20, {255, 0, 0, 255})));
    s->setPosition(50, 50);
    s->setProgramState(std::move(state));
    // The scene keeps the sprite alive after this returns. It is then the last child, and a test
    // relies on that to reach it through children().back().
    scene.addChild(s);
}

}  // namespace

TEST_F(GfxTest, RenderTargetSavesWhatWasDrawnAsPng) {
    TempFolder dir;
    auto rt = RenderTarget::create(64, 32);
    ASSERT_NE(rt, nullptr);
    auto root = Node::create();
    auto left = ColorLayer::create({255, 0, 0}, 255, {32, 32});
    auto right = ColorLayer::create({0, 0, 255}, 128, {32, 16});  // half opaque, bottom half only
    right->setPosition(32, 0);
    root->addChild(left);
    root->addChild(right);
    auto& r = director_->renderer();
    rt->begin(r, {0, 0, 0, 0});
    root->visit(r, Mat4::identity());
    rt->end(r);

    std::string error;
    ASSERT_TRUE(rt->savePng(dir.path("shot.png"), error)) << error;
    auto img = loadImageFile(dir.path("shot.png"), error);
    ASSERT_TRUE(img) << error;
    ASSERT_EQ(img->width, 64);
    ASSERT_EQ(img->height, 32);
    auto px = [&](int x, int y) {  // y counted from the top of the picture
        // Row 0 is the top, while nodes count y from the bottom: picture row 25 is node row 31 -
        // 25 = 6, inside the 16 high blue layer, and row 5 is node row 26, above it.
        const uint8_t* p = img->at(x, y);
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(10, 10), {255, 0, 0, 255}));
    // Colour is saved unmultiplied: blue stays 255 beside alpha 128, where premultiplied pixels
    // would hold 128.
    EXPECT_TRUE(near(px(50, 25), {0, 0, 255, 128}));
    EXPECT_TRUE(near(px(50, 5), {0, 0, 0, 0}));
}

// A screenshot over an older one on a disk that fills up: the write fails, and the old picture stays.
TEST_F(GfxTest, AScreenshotThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    TempFolder dir;
    auto rt = RenderTarget::create(256, 256);
    ASSERT_NE(rt, nullptr);
    auto& r = director_->renderer();
    rt->begin(r, {0, 0, 0, 0});
    auto layer = ColorLayer::create({10, 200, 30}, 255, {256, 256});
    layer->visit(r, Mat4::identity());
    rt->end(r);
    const std::string old = writeText(dir.path("shot.png"), "the old picture");
    std::string error;
    {
        // The limit holds for this block only. The PNG cannot fit in 64 bytes: signature, IHDR and
        // IEND take 8 + 25 + 12 = 45, and IDAT adds 12 plus the packed pixels.
        testing_support::FileSizeLimit full(64);
        EXPECT_FALSE(rt->savePng(old, error));
    }
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
    EXPECT_EQ(engine::FileUtils::readFile(old), "the old picture");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"shot.png"}) << "no temporary file left";
}

TEST_F(GfxTest, RenderTextureNodeShowsItsPictureUpright) {
    auto rt = RenderTexture::create(40, 40);
    ASSERT_NE(rt->target(), nullptr);
    auto content = Node::create();
    auto top = ColorLayer::create({0, 255, 0}, 255, {40, 20});
    top->setPosition(0, 20);
    content->addChild(top);
    rt->render(director_->renderer(), *content, {1, 0, 0, 1});  // bottom half stays red
    rt->setPosition(100, 100);
    scene_->addChild(rt);
    // The 40 x 40 node around (100, 100) spans y 80 to 120, so 110 is in the green top half and 90
    // in the red bottom half; a flipped texture would swap the two.
    EXPECT_TRUE(near(pixelAt(100, 110), {0, 255, 0, 255}));
    EXPECT_TRUE(near(readBack(100, 90), {255, 0, 0, 255}));
}

TEST_F(GfxTest, ShaderWritesAFloatUniformAsGrey) {
    TempFolder dir;
    auto program = Program::fromFiles(writeText(dir.path("grey.vsh"), kVertex), writeText(dir.path("grey.fsh"), kGrey));
    ASSERT_NE(program, nullptr);
    auto state = std::make_shared<ProgramState>(program);
    state->setFloat("u_grey", 0.5f);
    addRedSprite(*scene_, state);
    EXPECT_TRUE(near(pixelAt(50, 50), {128, 128, 128, 255}, 2));
    // The sprite shares this state, so the new value shows without setting the state again. 0.25 *
    // 255 = 63.75, read back as about 64.
    state->setFloat("u_grey", 0.25f);
    EXPECT_TRUE(near(pixelAt(50, 50), {64, 64, 64, 255}, 2));
    scene_->children().back()->setProgramState(nullptr);
    EXPECT_TRUE(near(pixelAt(50, 50), {255, 0, 0, 255}));
}

TEST_F(GfxTest, ShaderSamplesATextureUniform) {
    auto program = Program::fromSource(kVertex, kOther);
    ASSERT_NE(program, nullptr);
    auto state = std::make_shared<ProgramState>(program);
    // Blue against the sprite's own red: red on screen would mean u_other sampled the node's
    // texture.
    state->setTexture("u_other", Texture::fromImage(solid(4, 4, {0, 0, 255, 255})));
    addRedSprite(*scene_, state);
    EXPECT_TRUE(near(pixelAt(50, 50), {0, 0, 255, 255}));
}

TEST_F(GfxTest, ShaderThatFailsPrintsTheLogAndTheNodeDrawsPlain) {
    TempFolder dir;
    testing::internal::CaptureStderr();
    // The vertex shader is valid, so the log has to name the fragment file.
    auto program =
        Program::fromFiles(writeText(dir.path("bad.vsh"), kVertex), writeText(dir.path("bad.fsh"), "void main() { oops; }"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(program, nullptr);
    EXPECT_NE(log.find("bad.fsh"), std::string::npos) << log;
    EXPECT_NE(log.find("does not compile"), std::string::npos) << log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Program::fromFiles(dir.path("missing.vsh"), dir.path("missing.fsh")), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.vsh"), std::string::npos);

    // The program is null here. The state must still accept a uniform, and the sprite must draw
    // its own red, not the 128 grey the uniform would give.
    auto state = std::make_shared<ProgramState>(program);
    state->setFloat("u_grey", 0.5f);
    addRedSprite(*scene_, state);
    EXPECT_TRUE(near(pixelAt(50, 50), {255, 0, 0, 255}));
}

TEST_F(GfxTest, ClippingInsideARenderTargetDrawnWithoutClearing) {
    auto rt = RenderTarget::create(64, 64);
    ASSERT_NE(rt, nullptr);
    auto& r = director_->renderer();
    // Blue, with whatever a stencil may hold: here values that match no clip depth.
    rt->begin(r, {0, 0, 1, 1});
    // glClear obeys the stencil write mask, so all eight bits are opened first. This belongs
    // between begin and end, while drawing goes to the target.
    glStencilMask(0xff);
    glClearStencil(0x55);
    glClear(GL_STENCIL_BUFFER_BIT);
    rt->end(r);

    auto clip = ClippingNode::create();
    // Covers 16 to 48 on both axes of the 64 x 64 target; with equal margins, counting y from top
    // or bottom gives the same result.
    clip->setClipRect({{16, 16}, {32, 32}});
    clip->addChild(ColorLayer::create({255, 0, 0}, 255, {64, 64}));
    // Keeps the blue and the 0x55 stencil, so the clip has to set up its own stencil values rather
    // than count on a cleared buffer.
    rt->beginWithoutClear(r);
    clip->visit(r, Mat4::identity());
    rt->end(r);

    auto img = rt->readPixels();
    auto px = [&](int x, int y) {  // y from the top
        const uint8_t* p = img.at(x, y);
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(px(32, 32), {255, 0, 0, 255}));  // inside the clip
    EXPECT_TRUE(near(px(4, 4), {0, 0, 255, 255}));    // the colour is kept outside it
    EXPECT_TRUE(near(px(60, 40), {0, 0, 255, 255}));
}
