// Packaged names against examples worked out by hand from the CP949 bytes of each name.
#include "pack/PackagedName.h"

#include <gtest/gtest.h>

namespace {

// A scene's stem and extension are treated apart: the stem becomes CP949 bytes, then base64, then
// a file-safe form, while ".hbx" turns into the "hbx_" prefix and the result ends in ".hbc".
TEST(PackagedName, ScenesOfTheGame) {
    std::string error;
    EXPECT_EQ(pack::packagedScenePath("로드.hbx", error), "scene/hbx_t8615Q__.hbc");
    // The optional is asserted before it is dereferenced below, where taking off four characters
    // removes ".hbc".
    auto main = pack::packagedScenePath("메인.hbx", error);
    ASSERT_TRUE(main) << error;
    // The module path is the packaged path less its extension.
    EXPECT_EQ(main->substr(0, main->size() - 4), "scene/hbx_uN7Azg__");
}

TEST(PackagedName, ComponentsWithEachSubstitution) {
    struct Case {
        const char* name;
        // Used just in the failure message, so a mismatch shows whether the encoding or the
        // substitution went wrong.
        const char* base64;  // of the CP949 bytes, before the substitutions
        const char* packaged;
    } cases[] = {
        {"로드", "t8615Q==", "t8615Q__"},                    // "==" -> "__"
        {"시나리오", "vcOzqriuv8A=", "vcOzqriuv8A_"},          // "=" -> "_"
        {"서랍", "vK22+A==", "vK22_0_A__"},                  // "+" -> "_0_"
        {"반전", "ud3A/A==", "ud3A__0A__"},                  // "/" -> "__0"
        {"사운드", "u+e/7rXl", "u_0_e__07rXl"},              // both, no padding
        {"울음", "v+/AvQ==", "v_0___0AvQ__"},                // "+" right before "/"
        {"매크로 모음", "uMXFqbfOILjwwL0=", "uMXFqbfOILjwwL0_"},  // a space is a CP949 byte too
        {"꺺", "g+A=", "g_0_A_"},                            // a syllable only CP949 (not EUC-KR) has
        {"Animation", "QW5pbWF0aW9u", "QW5pbWF0aW9u"},
        {"?\?>", "Pz8+", "Pz8_0_"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto got = pack::packagedComponent(c.name, false, error);
        // A failed conversion ends the whole test here, since the next line dereferences the
        // result.
        ASSERT_TRUE(got) << c.name << ": " << error;
        EXPECT_EQ(*got, c.packaged) << c.name << " (base64 " << c.base64 << ")";
    }
}

// The top folder is passed separately and stays readable. Each folder below it is encoded whole,
// so "v1.2" keeps its dot inside the base64, while a file name is split at its last dot: "a.b.ogg"
// encodes "a.b" and keeps ".ogg".
TEST(PackagedName, PathsKeepTheTopFolderAndTheExtension) {
    struct Case {
        const char* what;
        std::string got;
        const char* want;
    };
    std::string e;
    // Turns a refusal into text that matches no expected path, so it shows as an ordinary
    // mismatch.
    auto s = [](std::optional<std::string> v) { return v.value_or("<none>"); };
    Case cases[] = {
        {"image in a folder", s(pack::packagedFilePath("image", "bg/img2.jpg", e)), "image/Ymc_/aW1nMg__.jpg"},
        {"Korean folder and file", s(pack::packagedFilePath("image", "서랍/반전.png", e)), "image/vK22_0_A__/ud3A__0A__.png"},
        {"only the last dot starts the extension", s(pack::packagedFilePath("sound", "a.b.ogg", e)), "sound/YS5i.ogg"},
        {"a folder keeps its dot", s(pack::packagedFilePath("etc", "v1.2/ed.avi", e)), "etc/djEuMg__/ZWQ_.avi"},
        {"a name without extension", s(pack::packagedFilePath("etc", "data", e)), "etc/ZGF0YQ__"},
        {"scene in a folder", s(pack::packagedScenePath("서랍/로드.hbx", e)), "scene/vK22_0_A__/hbx_t8615Q__.hbc"},
        {"module without extension", s(pack::packagedModulePath("Animation", e)), "module/QW5pbWF0aW9u.hbc"},
        {"module named with .hbc", s(pack::packagedModulePath("KovaLib.hbc", e)), "module/S292YUxpYg__.hbc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PackagedName, NamesThatCannotBePackagedSayWhy) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer and each row
        // can make its own call.
        std::optional<std::string> (*make)(std::string& error);
        const char* said;
    } cases[] = {
        {"no CP949 form", [](std::string& e) { return pack::packagedFilePath("image", "bg/😀.png", e); }, "CP949"},
        {"not UTF-8", [](std::string& e) { return pack::packagedFilePath("image", "\xff\xfe.png", e); }, "CP949"},
        {"empty folder", [](std::string& e) { return pack::packagedFilePath("image", "a//b.png", e); }, "empty"},
        {"scene without .hbx", [](std::string& e) { return pack::packagedScenePath("메인.txt", e); }, ".hbx"},
        {"scene named only .hbx", [](std::string& e) { return pack::packagedScenePath(".hbx", e); }, ".hbx"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(c.make(error)) << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
