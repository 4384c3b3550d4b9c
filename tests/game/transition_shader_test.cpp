// The game's transition program, drawn for real: the capture gives way to the destination where
// the rule picture is dark first, a tenth of the run per pixel.
#include "TempFolder.h"
#include "engine/gfx/GfxFixture.h"
#include "engine/gfx/Program.h"
#include "engine/scene/Sprite.h"
#include "engine/gfx/Texture.h"
#include "StoryModule.h"

namespace {

using namespace engine;
using namespace gfxtest;

class TransitionShader : public GfxTest {
protected:
    // A 40x10 capture, red, at (100, 50); its rule picture has four columns of grey 0, 85, 170, 255.
    void SetUp() override {
        GfxTest::SetUp();
        auto program = Program::fromFiles(gametest::sourcePath("game/shaders/transition.vsh"),
                                          gametest::sourcePath("game/shaders/transition.fsh"));
        ASSERT_NE(program, nullptr);
        state_ = std::make_shared<ProgramState>(program);
        // Ten texels a column, so that every pixel read samples one grey.
        const uint8_t greys[] = {0, 85, 170, 255};
        state_->setTexture("u_fadetex", Texture::fromImage(paint(40, 10, [&](int x, int) {
                               return Color4B{greys[x / 10], greys[x / 10], greys[x / 10], 255};
                           })));
        state_->setTexture("u_disttex", Texture::fromImage(solid(40, 10, {0, 0, 255, 255})));
        // The destination covers the whole capture, as "전환" places a picture fitted to the screen.
        for (const char* name : {"distLeft", "distBottom"}) state_->setFloat(name, 0.0f);
        for (const char* name : {"distWidth", "distHeight"}) state_->setFloat(name, 1.0f);
        auto capture = Sprite::createWithTexture(Texture::fromImage(solid(40, 10, {255, 0, 0, 255})));
        capture->setPosition(100, 50);
        capture->setProgramState(state_);
        scene_->addChild(capture);
    }
    Color4B column(int k) { return readBack(85 + 10 * k, 50); }
    std::shared_ptr<ProgramState> state_;
};

TEST_F(TransitionShader, DarkPartsOfTheRuleChangeFirst) {
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        float threshold;
        Color4B columns[4];
    } cases[] = {
        {0.0f, {red, red, red, red}},
        {0.5f, {blue, blue, red, red}},     // 0.55 passes grey 0 and 85 by more than a tenth
        {0.8f, {blue, blue, blue, red}},
        {1.0f, {blue, blue, blue, blue}},
        {1.5f, {blue, blue, blue, blue}},
        {0.35f, {blue, {123, 0, 132, 255}, red, red}},  // grey 85 half-way over: (0.385 - 0.333) / 0.1
    };
    for (const auto& c : cases) {
        state_->setFloat("threshold", c.threshold);
        draw();
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(near(column(k), c.columns[k], 8)) << "threshold " << c.threshold << " column " << k;
    }
}

}  // namespace
