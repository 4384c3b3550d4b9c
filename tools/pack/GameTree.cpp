/*
 * Lists the files that go into a pack, each with a role taken from its top folder. listGame()
 * takes the game folder first and then the media folders; listRoot() maps the files of one root by
 * destination key, using filesBelow() for each top folder. The maps are merged so that the earlier
 * root keeps a disputed key, and the result comes out in key order. An error is the string
 * alternative of each result, and the first one ends the listing.
 */
#include "pack/GameTree.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace pack {
namespace {

Role roleOf(const std::string& top) {
    for (const char* f : kSceneFolders)
        if (top == f) return Role::Scene;
    for (const char* f : kMediaFolders)
        if (top == f) return Role::Media;
    if (top == "module") return Role::Module;
    if (top == "shaders") return Role::Shader;
    // An unlisted folder name is no error: "extensions", for example, becomes Data.
    return Role::Data;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The regular files below a folder, sorted, skipping names that begin with '.'.
std::variant<std::vector<fs::path>, std::string> filesBelow(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().front() == '.') {
            // Skipping the entry alone would still descend into a hidden folder and list its
            // files, whose own names need not begin with '.'.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) out.push_back(it->path());
    }
    // A failed step also ends the loop, so without this test a partly read folder would pass for a
    // complete one.
    if (ec) return folder.string() + ": " + ec.message();
    // Directory order is unspecified; sorting makes the list, and the clash that gets reported
    // first, the same on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// The files of one root, keyed by where they go; error for a clash inside the root.
std::variant<std::map<std::string, GameFile>, std::string> listRoot(const fs::path& root) {
    std::map<std::string, GameFile> files;
    std::map<std::string, fs::path> scenes;  // logical scene name -> first file
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return root.string() + ": not a folder";
    std::vector<fs::path> tops;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && it->path().filename().string().front() != '.') tops.push_back(it->path());
    if (ec) return root.string() + ": " + ec.message();
    std::sort(tops.begin(), tops.end());
    for (const fs::path& folder : tops) {
        const std::string top = folder.filename().string();
        // Skipped before filesBelow(), so an unreadable folder inside "lib" cannot fail the
        // listing.
        if (top == "lib") continue;
        auto below = filesBelow(folder);
        if (auto* error = std::get_if<std::string>(&below)) return *error;
        for (const fs::path& file : std::get<std::vector<fs::path>>(below)) {
            GameFile g{roleOf(top), top, file.lexically_relative(folder).generic_string(), file};
            std::string key = top + "/" + g.logical;
            if (g.role == Role::Scene) {
                if (endsWith(g.logical, ".md")) continue;  // the writers' notes beside the scenes
                if (!endsWith(g.logical, ".hbx")) return file.string() + ": a scene folder holds only \"*.hbx\" modules";
                // The scene folders share one name space: "screens/a.hbx" and "story/a.hbx" would
                // both get the key "scene/a.hbx". The map remembers the first path so that the
                // message can name both.
                auto [at, fresh] = scenes.emplace(g.logical, file);
                if (!fresh) return "the scene " + g.logical + " is both " + at->second.string() + " and " + file.string();
                key = "scene/" + g.logical;
            }
            files.emplace(key, std::move(g));
        }
    }
    return files;
}

}  // namespace

std::variant<std::vector<GameFile>, std::string> listGame(const fs::path& game, const std::vector<fs::path>& media) {
    std::map<std::string, GameFile> all;
    std::vector<fs::path> roots{game};
    roots.insert(roots.end(), media.begin(), media.end());
    for (const fs::path& root : roots) {
        auto listed = listRoot(root);
        if (auto* error = std::get_if<std::string>(&listed)) return *error;
        // Scene keys leave out the folder, so "story/a.hbx" of the game also replaces
        // "screens/a.hbx" of a media root, without a clash error. Between media roots the earlier
        // one wins.
        all.merge(std::get<std::map<std::string, GameFile>>(listed));  // keys already there stay
    }
    std::vector<GameFile> out;
    for (auto& [key, file] : all) out.push_back(std::move(file));
    return out;
}

}  // namespace pack
