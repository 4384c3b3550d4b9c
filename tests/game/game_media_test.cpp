// What the game's modules name is there: every picture, sound, music and video a module names by a
// plain text is in the placeholder list, at the sizes the screens are laid out for, and the packed
// game carries the screens, the called scenes and the filter programs where the player looks.
#include <gtest/gtest.h>

#include <cstdio>

#include "placeholders/MediaList.h"

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

#include "GameModules.h"
#include "TempFolder.h"
#include "tools/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using gametest::gameDir;
using gametest::readText;

// Both texts are empty where they do not apply: an image has no length, a music or sound entry no
// size, and a video has both.
struct Listed {
    std::string kind, size, length;
};

// The list as the placeholder maker reads it (quoted paths, defaults and repeats included).
std::map<std::string, Listed> mediaList() {
    // This function returns a value, so it can't use ASSERT, which returns from a void function.
    // It records a failure and goes on with empty text or an empty map.
    std::map<std::string, Listed> out;
    auto text = readText(gameDir() / "media.list");
    EXPECT_TRUE(text);
    auto parsed = placeholders::parseMediaList(text.value_or(""), "media.list");
    if (auto* error = std::get_if<std::string>(&parsed)) {
        ADD_FAILURE() << *error;
        return out;
    }
    for (const auto& e : std::get<std::vector<placeholders::MediaEntry>>(parsed)) {
        Listed l{placeholders::kindName(e.kind), "", ""};
        if (e.kind == placeholders::MediaKind::Image || e.kind == placeholders::MediaKind::Video)
            l.size = std::to_string(e.width) + "x" + std::to_string(e.height);
        if (e.kind != placeholders::MediaKind::Image) {
            char seconds[32];
            // The %g format drops trailing zeros, so 135.0 becomes "135s", the form the length
            // check compares with.
            std::snprintf(seconds, sizeof seconds, "%gs", e.seconds);
            l.length = seconds;
        }
        // A path listed more than once keeps its last entry.
        out[e.path] = l;
    }
    return out;
}

// Collects the arguments given as plain text, keyed as macro.argument. Variables and computed
// values are left out, because their text is not known until the scene runs.
void constantsOf(const vm::Action& a, std::vector<std::pair<std::string, std::string>>& out) {
    for (const auto& arg : a.arguments)
        if (arg.value.op == vm::Expr::Op::Const && arg.value.constant.isText())
            out.emplace_back(a.macro + "." + arg.name, arg.value.constant.toText());
}

// Where a file a command names lies in the game folder, or nothing when the text names no file.
std::optional<std::string> mediaPath(const std::string& argument, const std::string& value) {
    // The text must be longer than the extension, so a bare ".png" is not taken for a file name.
    // Case matters.
    auto endsWith = [&](const char* ext) {
        std::string e(ext);
        return value.size() > e.size() && value.compare(value.size() - e.size(), e.size(), e) == 0;
    };
    if (argument.find(".파일명") == std::string::npos) return std::nullopt;
    // A picture "saveloadui/close.png" becomes "image/saveloadui/close.png" and a sound "ed.mp3"
    // becomes "sound/ed.mp3". Videos such as "etc/ed2.avi" already carry their folder and stay as
    // they are.
    if (endsWith(".png") || endsWith(".jpg")) return "image/" + value;
    if (endsWith(".ogg") || endsWith(".mp3") || endsWith(".wav")) return "sound/" + value;
    if (endsWith(".avi") || endsWith(".mp4")) return value;
    return std::nullopt;
}

// Names are relative to the folder searched, with forward slashes on every platform. The order is
// whatever the file system gives.
std::vector<std::string> gameScenes() {
    std::vector<std::string> out;
    for (const char* folder : {"screens", "drawer", "story"}) {
        fs::path dir = gameDir() / folder;
        // The directory iterator throws on a folder that does not exist, so an absent one is
        // skipped.
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".hbx")
                out.push_back(e.path().lexically_relative(dir).generic_string());
    }
    return out;
}

TEST(GameMedia, EveryFileAModuleNamesIsListed) {
    auto listed = mediaList();
    auto scenes = gameScenes();
    // Without this check an empty game folder would pass the test with nothing looked at.
    ASSERT_FALSE(scenes.empty());
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene);
        auto parsed = gametest::parseScene(scene);
        // The error text is read only when the assertion fails. After a successful parse the
        // variant holds a module, and reading a string from it would throw.
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed)) << std::get<std::string>(parsed);
        const auto& mod = std::get<vm::Module>(parsed);
        // The body and the macros are searched alike. The raw pointers stay valid because the
        // parsed module lives until the end of this round of the loop.
        std::vector<const vm::MacroCode*> lists{mod.body.get()};
        for (const auto& m : mod.macros) lists.push_back(m.get());
        for (const auto* list : lists) {
            std::vector<std::pair<std::string, std::string>> named;
            for (const auto& in : list->code)
                for (const auto& a : in.pre) constantsOf(a, named);
            for (const auto& [argument, value] : named)
                if (auto path = mediaPath(argument, value)) {
                    EXPECT_TRUE(listed.count(*path)) << *path << " for " << argument;
                }
        }
    }
}

TEST(GameMedia, TheScreensPicturesHaveTheSizesTheyAreLaidOutFor) {
    auto listed = mediaList();
    // The last entry's number follows from its width: with its centre at -320 and half of 640 to
    // either side, the right edge falls exactly at 0.
    const std::pair<const char*, const char*> sizes[] = {
        {"image/saveloadui/background.png", "1279x483"}, {"image/saveloadui/close.png", "101x101"},
        {"image/saveloadui/nosave.png", "536x302"},       {"image/saveloadui/blank.png", "1280x720"},
        {"image/IMAGE/ecg1.png", "1280x720"},             {"image/IMAGE/ecg2_layer.png", "1280x720"},
        {"image/IMAGE/ecg3_layer.png", "1280x720"},       {"image/IMAGE/savess.png", "1280x720"},
        {"image/saveloadui/nicesave.png", "640x120"},  // slides in from just beyond the left edge, at -320
    };
    for (const auto& [path, size] : sizes) {
        // The map's [] adds an empty entry for an unknown path, so presence is settled first and a
        // missing file is reported as missing, not as a wrong size.
        ASSERT_TRUE(listed.count(path)) << path;
        EXPECT_EQ(listed[path].kind, "image") << path;
        EXPECT_EQ(listed[path].size, size) << path;
    }
    EXPECT_EQ(listed["sound/ed.mp3"].kind, "music");
    // The same 135 stands in the ending modules, where the macro collection test checks it. A
    // change of the video's length has to reach both.
    EXPECT_EQ(listed["etc/ed2.avi"].length, "135s");
}

#if defined(KOVA_PACK) && defined(KOVA_PLACEHOLDERS)
// The real placeholder maker on the list's pictures, the real packer on the game folder.
TEST(SlotScreenPackage, CarriesTheScreensTheCalledScenesAndTheFilterPrograms) {
    testing_support::TempFolder work;
    fs::path pictures = fs::path(work.path()) / "pictures.list";
    {
        // Keeps just the list's picture lines, so no sound or video is made for this package. The
        // inner block also closes the output file, so its text is on disk before the placeholder
        // maker reads it.
        auto text = readText(gameDir() / "media.list").value_or("");
        std::stringstream lines(text);
        std::ofstream out(pictures);
        std::string line;
        while (std::getline(lines, line))
            if (line.find(" image ") != std::string::npos) out << line << "\n";
    }
    fs::path media = fs::path(work.path()) / "media", package = fs::path(work.path()) / "package";
    auto made = toolstest::runProgram(KOVA_PLACEHOLDERS, {pictures.string(), media.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    auto packed = toolstest::runProgram(KOVA_PACK, {"--media", media.string(), gameDir().string(), package.string()});
    ASSERT_EQ(packed.status, 0) << packed.err;

    // Parsing without exceptions turns a missing or broken file into a value that is not an
    // object, which the next line reports.
    auto files = nlohmann::json::parse(readText(package / "src/files.json").value_or(""), nullptr, false);
    ASSERT_TRUE(files.is_object());
    EXPECT_EQ(files.value("scene/로드.hbx", ""), "scene/hbx_t8615Q__.hbc");
    // "스크립트" looks a name up under "module/" and then "scene/"; the called scenes answer to the second
    for (const char* scene : {"scene/scene/chapter1.hbx", "scene/scene/credit.hbx", "scene/scene/easteregg.hbx",
                              "scene/저장.hbx", "scene/로드2.hbx", "scene/로그.hbx", "scene/씨지예시.hbx",
                              "scene/씨지.hbx", "scene/장면.hbx"}) {
        // The index maps a logical name to the packed file's name. The entry is checked first,
        // then the file it points to; JSON text is UTF-8, hence u8path.
        ASSERT_TRUE(files.contains(scene)) << scene;
        EXPECT_TRUE(fs::exists(package / "src" / fs::u8path(files[scene].get<std::string>()))) << scene;
    }
    // The filter programs are looked for under their own names, not through the index.
    for (const char* shader : {"filter/volumetric.vsh", "filter/volumetric.fsh", "filter/normal.vsh", "filter/normal.fsh"})
        EXPECT_TRUE(fs::exists(package / "src" / shader)) << shader;

    auto images = nlohmann::json::parse(readText(package / "src/images.json").value_or(""), nullptr, false);
    ASSERT_TRUE(images.is_object());
    // The packer records the width and height of the made pictures, so this follows a listed size
    // through both tools.
    EXPECT_EQ(images["image/saveloadui/background.png"], (nlohmann::json{{"w", 1279}, {"h", 483}}));
    EXPECT_EQ(images["image/saveloadui/nosave.png"], (nlohmann::json{{"w", 536}, {"h", 302}}));
    EXPECT_EQ(images["image/IMAGE/ecg2_layer.png"], (nlohmann::json{{"w", 1280}, {"h", 720}}));
}
#endif

}  // namespace
