// The game packed with the real packer: the title is the start-up scene, the fonts come along, and
// the web addresses of links.json are written into the modules that open them.
#include "GamePackage.h"

namespace {

using namespace screentest;

TEST_F(GamePackage, TheTitleIsTheExportedStartUpScene) {
    pack();
    json files = packagedJson("src/files.json");
    EXPECT_EQ(files["scene/메인.hbx"], "scene/hbx_uN7Azg__.hbc");
    EXPECT_TRUE(fs::exists(fs::path(package()) / "src/_export_execute_.json")) << "an exported build runs its title";
    for (const std::string& name : kScreens) EXPECT_TRUE(files.contains("scene/" + name)) << name;
    for (const char* font : {"font/IropkeBatangM.ttf", "font/NanumGothicBold.ttf"}) {
        ASSERT_TRUE(files.contains(font)) << font;
        EXPECT_GT(fs::file_size(fs::path(package()) / "res" / files[font].get<std::string>()), 100000u) << font;
    }
}

TEST_F(GamePackage, EveryAddressComesFromTheLinksFile) {
    pack();
    json links = json::parse(readFile(gameFolder() / "links.json"));
    const std::string package = links["package"];
    const std::string store = "https://example.org/store/apps/details?id=" + package;
    const std::string title = packagedScene("메인.hbx");
    EXPECT_NE(title.find("call 브라우저(주소=\"" + store + "\")"), std::string::npos);
    EXPECT_NE(title.find("call 브라우저(주소=\"" + links["community"].get<std::string>() + "\")"), std::string::npos);
    for (const char* link : {"blogoff", "blog1", "blog2"})
        EXPECT_NE(packagedScene("블웹.hbx").find(links[link].get<std::string>() + "\""), std::string::npos) << link;
    for (const char* link : {"twitteroff", "twitter1", "twitter2"})
        EXPECT_NE(packagedScene("트웹.hbx").find(links[link].get<std::string>() + "\""), std::string::npos) << link;
    for (const std::string& name : kScreens) EXPECT_EQ(packagedScene(name).find("${links."), std::string::npos) << name;
    for (const auto& [key, value] : links.items()) {
        if (key == "package") continue;
        EXPECT_TRUE(value.get<std::string>().starts_with("https://")) << key;
    }
    // Modules without addresses are packed as they are written.
    EXPECT_EQ(packagedScene("커서.hbx"), readFile(screenFile("커서.hbx")));
}

// The stand-in media made from the list and packed: every picture decodes at its listed size.
TEST_F(GamePackage, ThePlaceholdersPackWithTheirSizes) {
    pack(true);
    json images = packagedJson("src/images.json");
    const std::vector<std::tuple<std::string, int, int>> sizes = {
        {"image/textbox/textbox4.png", 1168, 281}, {"image/textbox/textboxfake.png", 1274, 282},
        {"image/ui/twitter_off.png", 301, 156},    {"image/ui/blog_back.png", 301, 322},
        {"image/cgwait.png", 1280, 720},
    };
    for (const auto& [path, w, h] : sizes) {
        ASSERT_TRUE(images.contains(path)) << path;
        EXPECT_EQ(images[path]["w"], w) << path;
        EXPECT_EQ(images[path]["h"], h) << path;
    }
    json files = packagedJson("src/files.json");
    for (const char* media : {"etc/ed.avi", "etc/ed2.avi", "sound/ed.mp3", "sound/Rabbit's Christmas.mp3", "sound/btn.ogg"})
        EXPECT_TRUE(files.contains(media)) << media;
}

}  // namespace
