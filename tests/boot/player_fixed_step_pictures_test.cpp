// A fixed-step run waits for the pictures being loaded before each frame: a large picture asked for
// in the title's first frame is on the screenshot taken two frames later, however long it decodes.
#include <span>

#include "PlayerFixture.h"
#include "engine/image/Image.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

TEST_F(PlayerTest, AFixedStepRunShowsAPictureFromTheFrameAfterItWasAskedFor) {
    engine::Image big;
    big.width = big.height = 4096;
    big.pixels.resize(static_cast<size_t>(big.width) * big.height * 4);
    for (size_t i = 0; i < big.pixels.size(); i += 4) {
        big.pixels[i] = 200;
        big.pixels[i + 1] = static_cast<uint8_t>((i / 4) % 7);  // a little noise against a fast inflate
        big.pixels[i + 2] = 40;
        big.pixels[i + 3] = 255;
    }
    const std::vector<uint8_t> png = engine::encodePng(big);
    write("source/image/big.png", std::string(png.begin(), png.end()));
    write("source/pack.json", "{}");
    write("source/screens/메인.hbx", "#hbc 1\nbody\n  call 이미지(아이디=\"큰\", 파일명=\"big.png\")\nend\n");
    auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
    ASSERT_EQ(packed.status, 0) << packed.err;

    inputScript({{{"t", 0.53}, {"screenshot", dir_.path("shot.png")}}});
    PlayerResult r = run({"--time", "0.6", "--no-draw", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string shot = read("shot.png");
    std::string error;
    auto image = engine::decodeImage(std::span(reinterpret_cast<const uint8_t*>(shot.data()), shot.size()), error);
    ASSERT_TRUE(image) << error;
    const uint8_t* centre = image->at(image->width / 2, image->height / 2);
    EXPECT_EQ(centre[0], 200) << "the picture is not on the screen yet";
    EXPECT_EQ(centre[2], 40);
}

}  // namespace
