// The game's filter programs compiled and drawn for real: the light leak leaves the picture as it
// is at threshold 0 and lays a warm glow over one corner at 1; the plain program draws unfiltered.
#ifdef KOVA_GAME_DRAWS
#include "api/PictureFixture.h"

#include "api/media/Shader.h"
#include "api/nodes/Sprite.h"

#include "GameModules.h"

namespace {

using apitest::near;
using kova::Shader;
using kova::Sprite;

// Dark enough to leave 165 steps above it in each channel, so an added glow can be measured before
// it reaches 255.
constexpr engine::Color4B kGrey{90, 90, 90, 255};

class FilterPrograms : public apitest::PictureTest {
protected:
    // Copies both stages of a game shader into the test's own root, because Shader::create is
    // given paths relative to it. A file that cannot be read fails the EXPECT and is written
    // empty, so the test reports its name and does not stop on a missing value.
    std::shared_ptr<Shader> gameShader(const std::string& id, const std::string& name) {
        std::filesystem::create_directories(root_.path("filter"));
        for (const char* ext : {".vsh", ".fsh"}) {
            auto text = gametest::readText(gametest::gameDir() / "shaders/filter" / (name + ext));
            EXPECT_TRUE(text) << name << ext;
            root_.write("filter/" + name + ext, text.value_or(""));
        }
        return Shader::create(api(), id, "filter/" + name + ".vsh", "filter/" + name + ".fsh");
    }
    // The picture is 1280 by 720 and centred at 640, 360, so it fills the screen and each corner
    // sample lands on it.
    std::shared_ptr<Sprite> screenPicture() {
        png(root_, "grey.png", kGrey, 1280, 720);
        auto s = Sprite::create(api(), "pic", "grey.png", std::nullopt, true);
        EXPECT_NE(s, nullptr);
        s->setPosition(640, 360);
        api().AttachDisplay(s);
        return s;
    }
    // Samples 10 pixels in from each edge, which keeps clear of the border itself.
    std::vector<engine::Color4B> corners() {
        auto shot = snapshot();
        return {at(shot, 10, 10), at(shot, 1270, 10), at(shot, 10, 710), at(shot, 1270, 710)};
    }
};

TEST_F(FilterPrograms, TheLightLeakGrowsWithThresholdFromNothingToAWarmCorner) {
    auto picture = screenPicture();
    auto leak = gameShader("leak", "volumetric");
    leak->bind(picture);
    leak->setUniformFloat("threshold", 0.0);
    for (const auto& c : corners()) EXPECT_TRUE(near(c, kGrey, 2)) << "threshold 0 changes nothing";

    leak->setUniformFloat("threshold", 1.0);
    auto lit = corners();
    // Gain is read from red, the channel the warm glow raises most. The corners are ranked by it,
    // so the test does not depend on which corner is lit.
    auto gain = [](engine::Color4B c) { return c.r - kGrey.r; };
    auto brightest = *std::max_element(lit.begin(), lit.end(), [&](auto a, auto b) { return gain(a) < gain(b); });
    auto dimmest = *std::min_element(lit.begin(), lit.end(), [&](auto a, auto b) { return gain(a) < gain(b); });
    EXPECT_GT(brightest.r - kGrey.r, 100) << "a strong glow at one corner";
    EXPECT_GT(brightest.r, brightest.g);
    EXPECT_GT(brightest.g, brightest.b) << "warm: red over green over blue";
    EXPECT_LT(dimmest.r - kGrey.r, 40) << "the opposite corner is barely touched";
    EXPECT_GE(dimmest.r, kGrey.r) << "the glow only adds light";

    // The halfway value must lie strictly between the two ends, which a plain on-off switch at
    // some threshold would fail.
    leak->setUniformFloat("threshold", 0.5);
    auto half = corners();
    auto halfBrightest = *std::max_element(half.begin(), half.end(), [&](auto a, auto b) { return gain(a) < gain(b); });
    EXPECT_GT(gain(halfBrightest), 20);
    EXPECT_LT(gain(halfBrightest), gain(brightest));
}

// Gives the baseline for the filter folder: a program that loads and binds in the same way but
// leaves the grey within 2 steps.
TEST_F(FilterPrograms, ThePlainProgramDrawsThePictureUnchanged) {
    auto picture = screenPicture();
    auto plain = gameShader("plain", "normal");
    plain->bind(picture);
    for (const auto& c : corners()) EXPECT_TRUE(near(c, kGrey, 2));
}

}  // namespace
#endif
