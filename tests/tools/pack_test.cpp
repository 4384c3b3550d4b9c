// The packer run as a program on a tiny game: the tree it writes, read as the player reads it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TinyGame.h"
#include "native/ZipEntry.h"

namespace {

namespace fs = std::filesystem;
using toolstest::kGamePassword;
using toolstest::readFile;
using toolstest::TinyGame;

// The last argument turns exceptions off, so a missing or broken file gives a discarded value
// instead of ending the test by a throw.
nlohmann::json jsonAt(const fs::path& p) { return nlohmann::json::parse(readFile(p), nullptr, false); }

// One file followed through the packer: the name the scripts use, the name it gets in the package,
// and where its bytes come from.
struct Packed {
    const char* key;       // in the file manifest
    const char* packaged;  // its value
    const char* source;    // the file in the game folder
};
// Scenes from screens, drawer and story share the one prefix scene/, so the source folder cannot
// be told from the key. The top folder stays readable while inner folders and file stems are
// encoded one by one. Media keep their extension; scenes and modules get .hbc, even Animation,
// which has none.
const Packed kPacked[] = {
    {"scene/메인.hbx", "scene/hbx_uN7Azg__.hbc", "screens/메인.hbx"},
    {"scene/서랍.hbx", "scene/hbx_vK22_0_A__.hbc", "drawer/서랍.hbx"},
    {"scene/시나리오.hbx", "scene/hbx_vcOzqriuv8A_.hbc", "story/시나리오.hbx"},
    {"module/Animation", "module/QW5pbWF0aW9u.hbc", "module/Animation"},
    {"image/bg/img2.jpg", "image/Ymc_/aW1nMg__.jpg", "image/bg/img2.jpg"},
    {"image/textbox/textbox7.png", "image/dGV4dGJveA__/dGV4dGJveDc_.png", "image/textbox/textbox7.png"},
    {"sound/효과음.ogg", "sound/yL_0_w_0_sC9.ogg", "sound/효과음.ogg"},
    {"font/NanumMyeongjoBold.ttf", "font/TmFudW1NeWVvbmdqb0JvbGQ_.ttf", "font/NanumMyeongjoBold.ttf"},
    {"etc/ed.avi", "etc/ZWQ_.avi", "etc/ed.avi"},
};
// Built from the table above, so the manifest check and the byte comparison cannot drift apart.
const nlohmann::json kFiles = [] {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& p : kPacked) j[p.key] = p.packaged;
    return j;
}();

// Where each kind of packaged file lies: modules with the scripts, media with the resources.
fs::path placeOf(const std::string& packaged) {
    // rfind from position 0 can only match at the very start, which makes it a prefix test. A name
    // under scene/ or module/ goes to src, anything else to res.
    bool module = packaged.rfind("scene/", 0) == 0 || packaged.rfind("module/", 0) == 0;
    return fs::path(module ? "src" : "res") / packaged;
}

std::vector<std::string> treeOf(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(e.path().lexically_relative(root).generic_string());
    // Directory iteration has no fixed order, so the list is sorted before it is compared with a
    // written one.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Pack, WritesTheManifestsTheRecordsAndEveryFileWhereThePlayerLooks) {
    TinyGame game;
    auto run = game.pack();
    // Everything below needs a finished package, so a failed run stops here and shows the packer's
    // own message.
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(jsonAt(game.at("src/files.json")), kFiles);
    // Sizes are recorded for the pictures under image/; the one under extensions/ has no record
    // here and no manifest entry either.
    EXPECT_EQ(jsonAt(game.at("src/images.json")),
              (nlohmann::json{{"image/bg/img2.jpg", {{"w", 64}, {"h", 36}}},
                              {"image/textbox/textbox7.png", {{"w", 127}, {"h", 28}}}}));
    // Compared as text, so the order of the keys and the final line break count too. The tiny game
    // sets no size, so these are the defaults.
    EXPECT_EQ(readFile(game.at("src/ProjectInfo.json")), "{\"fullscreen\":false,\"height\":720,\"width\":1280}\n");
    EXPECT_EQ(jsonAt(game.at("src/_export_execute_.json")), (nlohmann::json{{"title", ""}}));
    EXPECT_EQ(readFile(game.at("src/pp")), kGamePassword);

    for (const auto& p : kPacked)
        EXPECT_EQ(readFile(game.at(placeOf(p.packaged))), readFile(fs::path(game.path()) / p.source)) << p.key;
    // A complete listing also proves what is absent: pack.json, media.list, the library source and
    // the hidden files. Shaders lose their shaders/ prefix and lie directly under src, while
    // extensions keep their plain names under res.
    EXPECT_EQ(treeOf(game.out()),
              (std::vector<std::string>{
                  ".kova-package", "res/etc/ZWQ_.avi", "res/extensions/background.png",
                  "res/font/TmFudW1NeWVvbmdqb0JvbGQ_.ttf", "res/image/Ymc_/aW1nMg__.jpg",
                  "res/image/dGV4dGJveA__/dGV4dGJveDc_.png", "res/sound/yL_0_w_0_sC9.ogg",
                  "src/ProjectInfo.json", "src/_export_execute_.json", "src/files.json", "src/filter/normal.vsh",
                  "src/images.json", "src/module/QW5pbWF0aW9u.hbc", "src/pp", "src/scene/hbx_uN7Azg__.hbc",
                  "src/scene/hbx_vK22_0_A__.hbc", "src/scene/hbx_vcOzqriuv8A_.hbc", "src/transition.fsh"}));
    // place is the parent of the package, so equal counts mean that no working file was left next
    // to it.
    EXPECT_EQ(treeOf(game.place.path()).size(), treeOf(game.out()).size()) << "nothing is left beside the package";
    EXPECT_EQ(run.out.find(kGamePassword), std::string::npos);
    EXPECT_EQ(run.err.find(kGamePassword), std::string::npos);
}

TEST(Pack, ThePackedTitleSceneRunsByItsLogicalNameThroughTheManifest) {
    TinyGame game;
    ASSERT_EQ(game.pack().status, 0);
    // The driver is given the logical scene name and the packed src folder, so the title and the
    // drawer scene it calls must both be found under their encoded names.
    auto run = toolstest::runProgram(KOVA_VM_DRIVER, {"--scene", "메인.hbx", (fs::path(game.out()) / "src").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto store = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(store["시작"], 1);
    EXPECT_EQ(store["끝"], 42) << "the drawer scene opened from the title by its logical name";
}

// With --archive the pictures under image/ and the sounds move into res/res.vbk. Their manifest
// entries stay the same, because an entry in the archive has the packaged name without the leading
// res/. Fonts, videos and extensions stay loose.
TEST(Pack, TheArchiveHoldsPicturesAndSoundsUnderTheFirstElevenCharacters) {
    TinyGame game;
    auto run = game.pack({"--archive"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(jsonAt(game.at("src/files.json")), kFiles) << "the manifest does not change";
    const std::string archive = game.at("res/res.vbk").string();
    // The text in src/pp has 24 characters, but only the first 11 open the archive. The checks in
    // the loop make sure that neither the whole text nor an empty one does.
    const std::string password = std::string(kGamePassword).substr(0, 11);
    struct Case {
        const char* entry;
        const char* source;
    } cases[] = {{"image/Ymc_/aW1nMg__.jpg", "image/bg/img2.jpg"},
                 {"image/dGV4dGJveA__/dGV4dGJveDc_.png", "image/textbox/textbox7.png"},
                 {"sound/yL_0_w_0_sC9.ogg", "sound/효과음.ogg"}};
    for (const auto& c : cases) {
        std::string error;
        auto bytes = native::readZipEntry(archive, c.entry, password, error);
        ASSERT_TRUE(bytes) << c.entry << ": " << error;
        EXPECT_EQ(toolstest::bytesOf(*bytes), readFile(fs::path(game.path()) / c.source)) << c.entry;
        EXPECT_FALSE(fs::exists(game.at(std::string("res/") + c.entry))) << c.entry << " lies only in the archive";
        EXPECT_FALSE(native::readZipEntry(archive, c.entry, kGamePassword, error)) << "the whole text is not the password";
        EXPECT_FALSE(native::readZipEntry(archive, c.entry, "", error));
    }
    EXPECT_TRUE(fs::exists(game.at("res/font/TmFudW1NeWVvbmdqb0JvbGQ_.ttf")));
    EXPECT_TRUE(fs::exists(game.at("res/etc/ZWQ_.avi")));
    EXPECT_TRUE(fs::exists(game.at("res/extensions/background.png")));
    // Two pictures and one sound make the three.
    EXPECT_NE(run.out.find("3 in res.vbk"), std::string::npos) << run.out;
}

TEST(Pack, WithoutAPasswordSettingEachPackMakesOneThatOpensItsArchive) {
    TinyGame game;
    // Replaces the sample settings with ones that hold no password, which forces the packer to
    // make one.
    game.write("pack.json", "{\"archive\": true}");
    std::string passwords[2];
    // Both rounds pack into the same folder, so each password has to be read before the next round
    // replaces it.
    for (auto& pp : passwords) {
        auto run = game.pack();
        ASSERT_EQ(run.status, 0) << run.err;
        pp = readFile(game.at("src/pp"));
        ASSERT_EQ(pp.size(), 24u);
        EXPECT_EQ(pp.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"), std::string::npos);
        // The first 11 characters are enough to open the archive, so finding just those in the
        // output would already give it away.
        EXPECT_EQ(run.out.find(pp.substr(0, 11)), std::string::npos);
        EXPECT_EQ(run.err.find(pp.substr(0, 11)), std::string::npos);
        std::string error;
        // Opening an entry ties the text in src/pp to the archive of the same run; a well-formed
        // but unrelated password would fail here.
        EXPECT_TRUE(native::readZipEntry(game.at("res/res.vbk").string(), "sound/yL_0_w_0_sC9.ogg", pp.substr(0, 11), error))
            << error;
    }
    EXPECT_NE(passwords[0], passwords[1]);
}

// The rows cover settings, options and both together. --development drops the marker just as
// "exported": false does, and --loose wins over "archive": true. No row ends with an archive,
// since the others never ask for one.
TEST(Pack, SettingsShapeTheProjectRecordAndTheExportMarker) {
    struct Case {
        const char* settings;
        std::vector<std::string> options;
        const char* project;
        const char* marker;  // null: no marker
    } cases[] = {
        {"{\"title\": \"코바\", \"width\": 800, \"height\": 600, \"fullscreen\": true}", {},
         "{\"fullscreen\":true,\"height\":600,\"width\":800}\n", "{\"title\":\"코바\"}\n"},
        {"{\"exported\": false}", {}, "{\"fullscreen\":false,\"height\":720,\"width\":1280}\n", nullptr},
        {"{}", {"--development"}, "{\"fullscreen\":false,\"height\":720,\"width\":1280}\n", nullptr},
        {"{\"archive\": true}", {"--loose"}, "{\"fullscreen\":false,\"height\":720,\"width\":1280}\n", "{\"title\":\"\"}\n"},
    };
    for (const auto& c : cases) {
        // A fresh game for each row, so no settings or package carry over from the one before.
        TinyGame game;
        game.write("pack.json", c.settings);
        auto run = game.pack(c.options);
        ASSERT_EQ(run.status, 0) << c.settings << ": " << run.err;
        EXPECT_EQ(readFile(game.at("src/ProjectInfo.json")), c.project) << c.settings;
        if (c.marker) EXPECT_EQ(readFile(game.at("src/_export_execute_.json")), c.marker) << c.settings;
        else EXPECT_FALSE(fs::exists(game.at("src/_export_execute_.json"))) << c.settings;
        EXPECT_FALSE(fs::exists(game.at("res/res.vbk"))) << c.settings;
    }
    // A game without pack.json still packs, with an empty title and a password made for it.
    TinyGame plain;
    fs::remove(fs::path(plain.path()) / "pack.json");
    ASSERT_EQ(plain.pack().status, 0);
    EXPECT_EQ(jsonAt(plain.at("src/_export_execute_.json")), (nlohmann::json{{"title", ""}}));
    EXPECT_EQ(readFile(plain.at("src/pp")).size(), 24u);
}

// Some rows are collisions that only show once names are packaged. story/메인.hbx meets
// screens/메인.hbx because the scene folders share one prefix, module/Animation.hbc meets
// module/Animation because both end as .hbc, and shaders/files.json would land on the manifest in
// src.
TEST(Pack, AGameItCannotPackIsRefusedWithTheFileAndNothingIsWritten) {
    struct Case {
        const char* what;
        // Written over a complete tiny game, so a name it already has is replaced and a new one is
        // added; the rest of the game stays good.
        std::vector<std::pair<std::string, std::string>> files;
        const char* said;
    } cases[] = {
        {"a module that does not parse", {{"screens/메인.hbx", "#hbc 1\nbody\n  set = 1\nend\n"}}, "screens/메인.hbx:3:"},
        {"a module without its header", {{"module/Animation", "body\nend\n"}}, "module/Animation:1:"},
        {"the same scene twice", {{"story/메인.hbx", "#hbc 1\n"}}, "the scene 메인.hbx is both"},
        {"not a scene in a scene folder", {{"drawer/notes.txt", "x"}}, "a scene folder holds only"},
        {"a picture that is none", {{"image/bg/broken.png", "not a picture"}}, "image/bg/broken.png: "},
        {"a name without CP949", {{"image/😀.png", "x"}}, "CP949"},
        {"a bad password setting", {{"pack.json", "{\"password\": \"my secret password\"}"}}, "\"password\" is 24 characters"},
        {"an unknown setting", {{"pack.json", "{\"titel\": \"x\"}"}}, "unknown setting \"titel\""},
        {"a setting of the wrong kind", {{"pack.json", "{\"width\": \"wide\"}"}}, "\"width\" is a whole number"},
        {"settings that are no object", {{"pack.json", "[1]"}}, "not a JSON object"},
        {"two modules under one packaged name", {{"module/Animation.hbc", "#hbc 1\n"}}, "is written by another file too"},
        {"a shader under the packer's own name", {{"shaders/files.json", "{}"}}, "the packer's own file"},
    };
    for (const auto& c : cases) {
        TinyGame game;
        for (const auto& [name, bytes] : c.files) game.write(name, bytes);
        auto run = game.pack();
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
        // The refused password must not be repeated in the message that refuses it.
        EXPECT_EQ(run.err.find("my secret password"), std::string::npos) << c.what;
        // Looks at the parent of the package, so a half-written package or a leftover working
        // folder would fail this too.
        EXPECT_TRUE(game.place.names().empty()) << c.what;
    }
}

TEST(Pack, TheWritersNotesBesideTheScenesAreNotPacked) {
    TinyGame game;
    // A .md file in a scene folder is passed over, whereas the .txt file in the table above is
    // refused.
    game.write("story/outline.md", "# the story\n");
    auto run = game.pack();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(jsonAt(game.at("src/files.json")), kFiles);
}

TEST(Pack, ItReplacesItsOwnPackageButNoOtherFolder) {
    TinyGame game;
    ASSERT_EQ(game.pack().status, 0);
    // Taking a file away between two runs shows that the old package is replaced as a whole: the
    // video must vanish from the tree and from the manifest, not linger from the first run.
    fs::remove(fs::path(game.path()) / "etc/ed.avi");
    ASSERT_EQ(game.pack().status, 0);
    EXPECT_FALSE(fs::exists(game.at("res/etc/ZWQ_.avi")));
    EXPECT_FALSE(jsonAt(game.at("src/files.json")).contains("etc/ed.avi"));
    EXPECT_EQ(game.place.names(), std::vector<std::string>{"package"});

    TinyGame other;
    // A folder made by hand, which the packer did not write, has to be refused and keep its
    // content.
    fs::create_directories(other.out());
    std::ofstream(fs::path(other.out()) / "mine.txt") << "keep";
    auto run = other.pack();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a package of kova-pack"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(fs::path(other.out()) / "mine.txt"), "keep");
    EXPECT_EQ(other.place.names(), std::vector<std::string>{"package"});
}

TEST(Pack, PlaceholdersFillInWhatTheGameLacksAndTheGamesOwnFilesWin) {
    TinyGame game;
    testing_support::TempFolder made;
    // The game lacks the first and the last picture but has img2.jpg at 64x36. The list asks for
    // that one at 1280x720, so the recorded size tells whose picture was packed.
    game.write("media.list", "image/ui/open.png image 20x20\nimage/bg/img2.jpg image 1280x720\nextensions/ribbon.png image 50x57\n");
    auto placeholders = toolstest::runProgram(KOVA_PLACEHOLDERS, {game.path() + "/media.list", made.path()});
    ASSERT_EQ(placeholders.status, 0) << placeholders.err;
    auto run = game.pack({"--media", made.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto images = jsonAt(game.at("src/images.json"));
    EXPECT_EQ(images["image/ui/open.png"], (nlohmann::json{{"w", 20}, {"h", 20}}));
    EXPECT_EQ(images["image/bg/img2.jpg"], (nlohmann::json{{"w", 64}, {"h", 36}})) << "the game's own picture";
    EXPECT_EQ(jsonAt(game.at("src/files.json"))["image/ui/open.png"], "image/dWk_/b3Blbg__.png");
    // Placeholders are packed byte for byte and under the same naming as the game's own files:
    // encoded under image/, plain under extensions/.
    EXPECT_EQ(readFile(game.at("res/image/dWk_/b3Blbg__.png")), readFile(fs::path(made.path()) / "image/ui/open.png"));
    EXPECT_EQ(readFile(game.at("res/extensions/ribbon.png")), readFile(fs::path(made.path()) / "extensions/ribbon.png"));
}

// Status 2 means a command line that makes no sense, such as a missing folder or an unknown
// option. Status 1 means a well-formed request that the packer refuses.
TEST(Pack, TheCommandLineIsChecked) {
    TinyGame game;
    EXPECT_EQ(toolstest::runProgram(KOVA_PACK, {game.path()}).status, 2);
    EXPECT_EQ(toolstest::runProgram(KOVA_PACK, {"--colour", game.path(), game.out()}).status, 2);
    // Neither the game folder itself nor a folder below it may take the package, or the output
    // would become part of its own source.
    for (const std::string& inside : {game.path(), game.path() + "/build/package"}) {
        auto run = toolstest::runProgram(KOVA_PACK, {game.path(), inside});
        EXPECT_EQ(run.status, 1) << inside;
        EXPECT_NE(run.err.find("the package folder lies inside"), std::string::npos) << run.err;
    }
    // The refusal comes before any folder is made, so not even the parent build exists.
    EXPECT_FALSE(fs::exists(fs::path(game.path()) / "build"));
    auto missing = toolstest::runProgram(KOVA_PACK, {game.dir.path("nothing"), game.out()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("not a folder"), std::string::npos) << missing.err;
}

}  // namespace
