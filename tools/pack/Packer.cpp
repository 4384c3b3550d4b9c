/*
 * Plans a whole package in memory, builds it in a temporary folder beside the output and renames
 * that folder into place. packGame reads the settings and links, gathers the game, media and font
 * files and runs planFile on them, which fills a shared Plan with copies, archive entries,
 * generated texts and two JSON indexes. planTexts must come after that, since it dumps the
 * finished indexes. writeTree then turns the plan into files and replaceOut swaps the folders. The
 * first error message ends the run.
 */
#include "pack/Packer.h"

#include <stdlib.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/image/Image.h"
#include "native/StringFile.h"
#include "pack/GameTree.h"
#include "pack/LinkSettings.h"
#include "pack/PackSettings.h"
#include "pack/PackagedName.h"
#include "pack/ResourceArchive.h"
#include "vm/module/ModuleParser.h"

namespace fs = std::filesystem;

namespace pack {
namespace {

// What goes where: the plan is whole before the first file is written.
struct Plan {
    struct Copy {
        std::string to;  // below OUT
        fs::path from;
    };
    std::vector<Copy> copies;
    std::vector<ArchiveEntry> archived;
    std::vector<std::pair<std::string, std::string>> texts;  // generated files below OUT
    nlohmann::json files = nlohmann::json::object();
    nlohmann::json images = nlohmann::json::object();
    // Holds target paths below OUT, and archive entry names with "res.vbk:" in front, so an entry
    // and a loose file of the same name do not collide.
    std::set<std::string> taken;

    bool claim(const std::string& to) { return taken.insert(to).second; }
};

// Media of other kinds, fonts among them, stay loose files even when the archive is on.
bool archivedKind(const GameFile& f) { return f.top == "image" || f.top == "sound"; }

// The module's text with its links filled in, checked by the module parser; `changed` tells whether
// it differs from the file.
std::variant<std::string, std::string> checkModule(const GameFile& f, const Links& links, bool& changed) {
    auto text = native::FILE_LoadString(f.source.string());
    // Both alternatives are strings, so this variant has to be built and read by index: 0 is the
    // text, 1 the message.
    if (!text) return std::variant<std::string, std::string>(std::in_place_index<1>, f.source.string() + ": cannot be read");
    auto filled = fillLinks(*text, links, f.source.string());
    if (filled.index() == 1) return filled;
    std::string& out = std::get<0>(filled);
    changed = out != *text;
    // The filled text is parsed, not the file, because that is what gets packed. Only the error is
    // used; the parsed module is dropped.
    auto parsed = vm::parseModule(out, f.source.string());
    if (auto* error = std::get_if<vm::ParseError>(&parsed))
        return std::variant<std::string, std::string>(std::in_place_index<1>, error->text());
    return filled;
}

// Adds one file to the plan, or returns a message. A file ends up in exactly one of three lists:
// texts when its links changed it, archived when it is a picture or sound and the archive is on,
// and copies otherwise. Nothing is written to disk here.
std::optional<std::string> planFile(const GameFile& f, bool archive, const Links& links, Plan& plan) {
    std::string error, to;
    const std::string where = f.source.string() + ": ";
    std::optional<std::string> packaged;
    std::string key;
    switch (f.role) {
        case Role::Scene:
        case Role::Module: {
            bool changed = false;
            auto text = checkModule(f, links, changed);
            if (text.index() == 1) return std::get<1>(text);
            // The prefix keeps a scene and a module with the same logical name apart in
            // files.json.
            key = (f.role == Role::Scene ? "scene/" : "module/") + f.logical;
            packaged = f.role == Role::Scene ? packagedScenePath(f.logical, error) : packagedModulePath(f.logical, error);
            if (!packaged) return where + error;
            plan.files[key] = *packaged;
            to = "src/" + *packaged;
            // The source on disk still has its links unfilled, so a changed module must be written
            // from memory. An unchanged one falls through to the plain copy at the end.
            if (changed) {
                if (!plan.claim(to)) return where + to + " is written by another file too";
                plan.texts.emplace_back(to, std::move(std::get<0>(text)));
                return std::nullopt;
            }
            break;
        }
        // Shaders keep their logical name and get no entry in files.json; the same holds for data
        // files below.
        case Role::Shader:
            to = "src/" + f.logical;
            break;
        case Role::Media: {
            key = f.top + "/" + f.logical;
            packaged = packagedFilePath(f.top, f.logical, error);
            if (!packaged) return where + error;
            plan.files[key] = *packaged;
            if (f.top == "image") {
                // The decoded picture serves only for its size in images.json, and a picture that
                // does not decode stops the run before anything is written.
                auto picture = engine::loadImageFile(f.source.string(), error);
                if (!picture) return where + error;
                plan.images[key] = {{"w", picture->width}, {"h", picture->height}};
            }
            if (archive && archivedKind(f)) {
                if (!plan.claim("res.vbk:" + *packaged)) return where + "its packaged name " + *packaged + " is taken";
                plan.archived.push_back({*packaged, f.source});
                return std::nullopt;
            }
            to = "res/" + *packaged;
            break;
        }
        case Role::Data:
            to = "res/" + f.top + "/" + f.logical;
            break;
    }
    if (!plan.claim(to)) return where + to + " is written by another file too";
    plan.copies.push_back({to, f.source});
    return std::nullopt;
}

// Plans the packer's own files. It has to run after the last planFile call, because the two
// indexes are dumped to text here and later additions would be lost.
std::optional<std::string> planTexts(const PackSettings& s, const std::string& password, Plan& plan) {
    nlohmann::json project = {{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}};
    std::vector<std::pair<std::string, std::string>> texts = {
        {"src/files.json", plan.files.dump(1) + "\n"},
        {"src/images.json", plan.images.dump(1) + "\n"},
        {"src/ProjectInfo.json", project.dump() + "\n"},
        {"src/pp", password},
    };
    if (s.exported) texts.push_back({"src/_export_execute_.json", nlohmann::json{{"title", s.title}}.dump() + "\n"});
    // This reserves the archive's name with a dummy text. The loop claims the path but adds no
    // text for it, since writeTree makes the archive itself.
    if (!plan.archived.empty()) texts.push_back({"res/res.vbk", ""});
    for (auto& [to, text] : texts) {
        if (!plan.claim(to)) return to + " is the packer's own file; a game file of that name cannot be packed";
        if (to != "res/res.vbk") plan.texts.emplace_back(to, std::move(text));
    }
    return std::nullopt;
}

// Expects root to be a fresh folder: copy_file is called without an overwrite option, so it fails
// on a target that already exists. The first failure returns at once and leaves the half-built
// tree for packGame to remove.
std::optional<std::string> writeTree(const Plan& plan, const fs::path& root, const std::string& password) {
    std::error_code ec;
    for (const auto& c : plan.copies) {
        fs::path to = root / c.to;
        fs::create_directories(to.parent_path(), ec);
        if (!ec) fs::copy_file(c.from, to, ec);
        if (ec) return to.string() + ": " + ec.message();
    }
    for (const auto& [to, text] : plan.texts) {
        fs::create_directories((root / to).parent_path(), ec);
        if (ec) return (root / to).parent_path().string() + ": " + ec.message();
        if (auto failed = native::FILE_SaveString((root / to).string(), text)) return failed;
    }
    if (!plan.archived.empty())
        if (auto failed = writeResourceArchive(root / "res" / "res.vbk", plan.archived, archivePassword(password)))
            return failed;
    // The stamp comes last, so a folder carries it only once all the other files are written.
    // replaceOut looks for this name before it replaces a folder.
    return native::FILE_SaveString((root / kPackageStamp).string(), "kova-pack\n");
}

// Puts the staged tree in the place of OUT, which must be missing, empty or an earlier package.
std::optional<std::string> replaceOut(const fs::path& staged, const fs::path& out) {
    std::error_code ec;
    if (!fs::exists(out, ec)) {
        fs::rename(staged, out, ec);
        return ec ? std::optional(out.string() + ": " + ec.message()) : std::nullopt;
    }
    if (!fs::is_directory(out, ec)) return out.string() + ": not a folder";
    // An empty folder needs no stamp. A folder with contents but no stamp may hold someone's own
    // files, so it is refused.
    if (!fs::is_empty(out, ec) && !fs::exists(out / kPackageStamp, ec))
        return out.string() + ": not empty and not a package of kova-pack; it is left as it is";
    // The old package moves to a name beside OUT, such as ".pkg.partial-a1B2c3.old", because a
    // rename cannot put a folder over one that is not empty.
    fs::path old = staged;
    old += ".old";
    fs::rename(out, old, ec);
    if (ec) return out.string() + ": " + ec.message();
    fs::rename(staged, out, ec);
    // OUT has already been moved away at this point, so the old package is moved back before the
    // error is returned.
    if (ec) {
        std::error_code back;
        fs::rename(old, out, back);
        return out.string() + ": " + ec.message();
    }
    // The new package is in place by now, so an error while deleting the old one does not fail the
    // run.
    fs::remove_all(old, ec);
    return std::nullopt;
}

// The fonts of the "fonts" setting that no game or media folder holds, from the system's folder.
std::optional<std::string> addSystemFonts(const PackSettings& s, std::vector<GameFile>& files) {
    for (const auto& [font, file] : s.fonts) {
        // A font already found under the same logical name wins, and its system file is then not
        // even looked for.
        const bool given = std::any_of(files.begin(), files.end(), [&](const GameFile& f) {
            return f.role == Role::Media && f.top == "font" && f.logical == font;
        });
        if (given) continue;
        const fs::path source = fs::path(kSystemFontFolder) / file;
        std::error_code ec;
        if (!fs::is_regular_file(source, ec))
            return "pack.json: \"fonts\": " + source.string() + " is missing (the fonts-nanum package)";
        // The font joins the list as ordinary media, so planFile names and indexes it like a font
        // from the game folder.
        files.push_back(GameFile{Role::Media, "font", font, source});
    }
    return std::nullopt;
}

// A package inside the game folder would be packed into the next package.
std::optional<std::string> outInsideAnInput(const PackRequest& request) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." and also accepts a path whose last parts do not
    // exist yet, as OUT may not.
    const fs::path out = fs::weakly_canonical(request.out, ec);
    std::vector<fs::path> inputs{request.game};
    inputs.insert(inputs.end(), request.media.begin(), request.media.end());
    for (const fs::path& input : inputs) {
        const fs::path in = fs::weakly_canonical(input, ec);
        // Paths are compared name by name, not as strings: for the input /a/game, /a/game/pkg is
        // inside and /a/game2 is not. An OUT equal to an input is refused as well.
        auto [a, b] = std::mismatch(in.begin(), in.end(), out.begin(), out.end());
        if (a == in.end()) return request.out.string() + ": the package folder lies inside " + input.string();
    }
    return std::nullopt;
}

}  // namespace

std::variant<PackReport, std::string> packGame(const PackRequest& request) {
    auto settingsRead = readPackSettings(request.game / "pack.json");
    if (auto* error = std::get_if<std::string>(&settingsRead)) return *error;
    PackSettings settings = std::get<PackSettings>(settingsRead);
    // A choice made in the request beats pack.json; an unset optional leaves the setting as read.
    if (request.archive) settings.archive = *request.archive;
    if (request.exported) settings.exported = *request.exported;

    auto linksRead = readLinks(request.game / "links.json");
    if (auto* error = std::get_if<std::string>(&linksRead)) return *error;
    const Links& links = std::get<Links>(linksRead);

    if (auto inside = outInsideAnInput(request)) return *inside;
    auto listed = listGame(request.game, request.media);
    if (auto* error = std::get_if<std::string>(&listed)) return *error;
    std::vector<GameFile> gameFiles = std::move(std::get<std::vector<GameFile>>(listed));
    if (auto failed = addSystemFonts(settings, gameFiles)) return *failed;
    Plan plan;
    for (const GameFile& f : gameFiles)
        if (auto failed = planFile(f, settings.archive, links, plan)) return *failed;
    // The macro module takes the same path as a game module, so its links are filled, its text is
    // parsed, and a game module with the same packaged name is reported as a clash.
    if (request.libdef)
        if (auto failed = planFile(GameFile{Role::Module, "module", kLibdefModule, *request.libdef}, settings.archive,
                                   links, plan))
            return *failed;

    // One string serves both as the text of src/pp and as the input to archivePassword, so it must
    // be fixed before planTexts and stay the same for writeTree.
    std::optional<std::string> password = settings.password ? settings.password : makePassword();
    if (!password) return std::string("the system gives no random bytes for a password");
    if (auto failed = planTexts(settings, *password, plan)) return *failed;

    fs::path out = request.out.lexically_normal();
    // With a trailing slash, "build/pkg/" has an empty filename; its parent path is "build/pkg",
    // the folder that was meant.
    if (out.filename().empty()) out = out.parent_path();
    if (out.empty() || out.filename() == "." || out.filename() == "..") return std::string("name the package folder itself");
    fs::path parent = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return parent.string() + ": " + ec.message();
    // The temporary folder shares OUT's parent, so replaceOut can rename it instead of copying
    // across file systems. mkdtemp writes the final name over the X characters, so pattern holds
    // the real path afterwards.
    std::string pattern = (parent / ("." + out.filename().string() + ".partial-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return parent.string() + ": no folder can be made there";
    const fs::path staged = pattern;
    // mkdtemp makes a folder that only its owner can open. The rename keeps its mode, so the
    // package needs the wider permissions set here.
    fs::permissions(staged, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec, ec);
    auto failed = writeTree(plan, staged, *password);
    if (!failed) failed = replaceOut(staged, out);
    if (failed) {
        fs::remove_all(staged, ec);
        return *failed;
    }
    // With 3 copies, 5 texts and 2 archived entries, files is 3 + 5 + 1 = 9 and archived is 2. The
    // stamp is not counted.
    return PackReport{plan.copies.size() + plan.texts.size() + (plan.archived.empty() ? 0 : 1), plan.archived.size()};
}

}  // namespace pack
