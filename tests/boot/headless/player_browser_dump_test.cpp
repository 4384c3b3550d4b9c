// Headless, the browser opens nothing: each address it takes is printed and listed in the dump, in
// order; one it refuses is in neither.
#include "PlayerFixture.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

TEST_F(PlayerTest, TheAddressesHandedToTheBrowserGoIntoTheDump) {
    write("source/pack.json", "{}");
    write("source/screens/메인.hbx",
          "#hbc 1\nbody\n"
          "  call 브라우저(주소=\"https://example.org/a\")\n"
          "  call 브라우저(주소=\"ftp://example.org/refused\")\n"
          "  call 브라우저(주소=\"https://example.org/b?c=%EB%B3%84\")\n"
          "end\n");
    auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
    ASSERT_EQ(packed.status, 0) << packed.err;
    PlayerResult r = run({"--time", "1", "--no-draw"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    EXPECT_EQ(r.dump["browser"], json::array({"https://example.org/a", "https://example.org/b?c=%EB%B3%84"})) << r.err;
    EXPECT_TRUE(r.contains("Browser: open https://example.org/a")) << r.err;
    EXPECT_FALSE(r.contains("refused\n")) << r.err;
}

}  // namespace
