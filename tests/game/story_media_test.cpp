// Every picture, sound and music file the story names is in the placeholder list at the size its
// staging relies on, and the game packs with the story in it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>

#include "StoryModule.h"
#include "TempFolder.h"
#include "placeholders/MediaList.h"
#include "tools/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using gametest::readFile;
using gametest::sourcePath;
using gametest::storyModule;

// The parser yields either an error text or the entries. A parse error is reported as a non-fatal
// failure and an empty map comes back, so the callers' own lookups then fail instead of the run
// crashing.
std::map<std::string, placeholders::MediaEntry> mediaList() {
    auto parsed = placeholders::parseMediaList(readFile(sourcePath("game/media.list")), "game/media.list");
    if (auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << *error;
        return {};
    }
    std::map<std::string, placeholders::MediaEntry> byPath;
    // Keyed by path, so when a path is listed twice the later entry is the one whose size and
    // colour get checked.
    for (auto& e : std::get<std::vector<placeholders::MediaEntry>>(parsed)) byPath[e.path] = e;
    return byPath;
}

// The length test must come first: for a name shorter than the tail the unsigned subtraction would
// wrap round and compare would throw.
bool endsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The media key a file name stands for: pictures under image/, sounds and music under sound/.
std::string mediaKey(const std::string& name) {
    // For example, "bg/mask.png" becomes "image/bg/mask.png". The match is case-sensitive, so an
    // extension in capitals gets no key.
    if (endsWith(name, ".png") || endsWith(name, ".jpg")) return "image/" + name;
    if (endsWith(name, ".ogg") || endsWith(name, ".mp3")) return "sound/" + name;
    if (endsWith(name, ".avi")) return name;
    // An empty key marks a name that is no picture, sound or video; the caller then accepts it
    // only if it is a script.
    return {};
}

// Gathers names from macros, body and animations into a set, so a file used many times counts
// once. Only literal text arguments are seen; a name put together at run time has to be added by
// hand below.
std::set<std::string> namedMedia() {
    std::set<std::string> names;
    const auto& m = storyModule();
    std::vector<const vm::MacroCode*> lists;
    // The list borrows plain pointers from the module, which keeps ownership; the body may be null
    // and is then skipped.
    for (const auto& macro : m.macros) lists.push_back(macro.get());
    if (m.body) lists.push_back(m.body.get());
    for (const auto* list : lists)
        for (const auto& ins : list->code)
            for (const auto& action : ins.pre)
                for (const auto& arg : action.arguments)
                    if ((arg.name == "파일명" || arg.name == "이미지" || arg.name == "인자이미지") &&
                        arg.value.op == vm::Expr::Op::Const && arg.value.constant.isText())
                        names.insert(arg.value.constant.text());
    // Keyframe pictures are not command arguments: they sit in the animation's JSON as the "v" of
    // each statement, so they need a walk of their own.
    for (const auto& anim : m.animations) {
        auto j = nlohmann::json::parse(anim.json, nullptr, false);
        for (const auto& track : j["nodes"])
            for (const auto& frame : track["frames"])
                for (const auto& stmt : frame["stmts"]) names.insert(stmt["v"].get<std::string>());
    }
    // The petal macro builds its picture's name from a draw of 1 or 2.
    names.insert("bg/effect/snow1.png");
    names.insert("bg/effect/snow2.png");
    return names;
}

TEST(StoryMedia, EveryFileTheStoryNamesIsListed) {
    const auto list = mediaList();
    const auto names = namedMedia();
    // A floor on the count, since a walk that found nothing would let the loop below pass without
    // checking a single file.
    EXPECT_GE(names.size(), 45u);
    for (const auto& name : names) {
        const std::string key = mediaKey(name);
        if (key.empty()) {
            // Script commands use the same argument name as pictures and sounds, so names such as
            // "열기.hbx" arrive here too. Anything else without a key is a failure.
            EXPECT_TRUE(endsWith(name, ".hbx")) << name;
            continue;
        }
        // The in-play drawer handle is listed with the title screen, whose scenes draw it first.
        if (key == "image/ui/open.png") continue;
        EXPECT_TRUE(list.count(key)) << key << " is not in game/media.list";
    }
}

TEST(StoryMedia, PicturesHaveTheSizesTheStagingNeeds) {
    const auto list = mediaList();
    struct Size {
        const char* path;
        int w, h;
    } sizes[] = {
        {"image/bg/effect/sky.png", 6463, 720}, {"image/bg/effect/nemo3.png", 1280, 720},
        {"image/bg/mask.png", 1280, 720},       {"image/trans/trans4.png", 1280, 720},
    };
    for (const auto& s : sizes) {
        // Stops before the lookups below, because at() throws for a path that is not in the map.
        ASSERT_TRUE(list.count(s.path)) << s.path;
        EXPECT_EQ(list.at(s.path).width, s.w) << s.path;
        EXPECT_EQ(list.at(s.path).height, s.h) << s.path;
    }
    ASSERT_TRUE(list.count("image/bg/mask.png"));
    EXPECT_EQ(list.at("image/bg/mask.png").colour, 0xFFFFFFu);
}

// The steps depend on each other: the placeholder files are generated first, then packed together
// with the game folder, and only then can the package's indexes be read. Each exit status is
// therefore asserted, with the program's error output as the message.
TEST(StoryPackage, TheGamePacksWithTheStoryAndItsPictures) {
    testing_support::TempFolder place;
    const fs::path media = fs::path(place.path()) / "media", package = fs::path(place.path()) / "package";
    auto made = toolstest::runProgram(KOVA_PLACEHOLDERS, {sourcePath("game/media.list"), media.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    auto packed = toolstest::runProgram(KOVA_PACK, {"--media", media.string(), sourcePath("game"), package.string()});
    ASSERT_EQ(packed.status, 0) << packed.err;

    auto files = nlohmann::json::parse(readFile((package / "src/files.json").string()), nullptr, false);
    // Must hold before the lookup below: indexing a missing key would give null, and reading null
    // as a string throws.
    ASSERT_TRUE(files.contains("scene/시나리오.hbx"));
    // files.json maps a media key to the stored file's name under src, so the packed story is
    // found through the index and compared whole with its source.
    EXPECT_EQ(readFile((package / "src" / files["scene/시나리오.hbx"].get<std::string>()).string()),
              readFile(sourcePath(gametest::kStoryFile)));
    auto images = nlohmann::json::parse(readFile((package / "src/images.json").string()), nullptr, false);
    // Whole objects are compared, so an additional field beside w and h would fail as well as a
    // wrong size.
    EXPECT_EQ(images["image/bg/effect/sky.png"], (nlohmann::json{{"w", 6463}, {"h", 720}}));
    EXPECT_EQ(images["image/bg/mask.png"], (nlohmann::json{{"w", 1280}, {"h", 720}}));
    for (const char* key : {"image/bg/img7.jpg", "image/trans/trans4.png", "sound/nine-tailed girl.mp3",
                            "sound/hidari_sinri.mp3", "sound/effect.ogg"})
        EXPECT_TRUE(files.contains(key)) << key;
}

}  // namespace
