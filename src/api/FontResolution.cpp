/*
 * Turns a font name from a script into a file that the engine can load, or into a fallback font.
 * Both lookups refuse names that could lead out of the game's folders; labelFontFile then settles
 * for a file that exists, while ttfTest has the font library try each candidate.
 */
#include "api/FontResolution.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "api/Api.h"
#include "base/Log.h"
#include "engine/gfx/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/TextSystem.h"

namespace kova {
namespace {

// A font name from a script stays inside the game's folders: relative, without "..".
bool allowedFontName(std::string_view name) {
    // The name is checked piece by piece between slashes: "a/../b" gives "a" and then "..", and is
    // refused, while "a..b" is one piece and passes.
    bool allowed = !name.starts_with('/');
    for (std::size_t start = 0; allowed && start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") allowed = false;
        start = end + 1;
    }
    if (!allowed) base::logLine("font: refused \"" + std::string(name) + "\": not a relative path inside the game");
    return allowed;
}

}  // namespace

// A bitmap font (.fnt) wins over the manifest's files, and the bare name as a path comes last.
std::string labelFontFile(Api& api, const std::string& font) {
    if (!allowedFontName(font)) return kLabelFallbackFont;
    if (api.exists()(font + ".fnt")) return font + ".fnt";
    if (auto file = api.FILES.lookup("font/" + font)) return *file;
    if (auto file = api.FILES.lookup("font/" + font + ".ttf")) return *file;
    if (!api.exists()(font)) return kLabelFallbackFont;
    return font;
}

std::string ttfTest(Api& api, const std::string& name) {
    if (!allowedFontName(name)) return kSystemFallbackFont;
    // Order decides, as the first usable candidate is returned: the name as a path, with and
    // without ".ttf", comes before the manifest's entries.
    std::vector<std::string> candidates{name + ".ttf", name};
    for (const char* key : {".TTF", ".ttf", ""})
        if (auto file = api.FILES.lookup("font/" + name + key)) candidates.push_back(*file);
    engine::FontLibrary& fonts = api.director().text()->fonts();
    for (const std::string& candidate : candidates) {
        if (fonts.usable(engineFontPath(api, candidate))) return candidate;
        base::logLine("error on ttfTest()");
    }
    return kSystemFallbackFont;
}

std::string engineFontPath(Api& api, const std::string& file) {
    std::string full = api.files().fullPathForFilename(file);
    return full.empty() ? file : full;
}

}  // namespace kova
