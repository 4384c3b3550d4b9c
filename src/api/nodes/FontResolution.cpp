/*
 * Picks a font file by trying names in a fixed order, with a built-in name as the last resort.
 * Labels are resolved by whether files exist, whereas ttfTest asks the font library whether each
 * candidate is usable. Both return names that may still be relative, and engineFontPath turns them
 * into what the engine opens.
 */
#include "api/nodes/FontResolution.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/TextSystem.h"

namespace kova {
std::string labelFontFile(Api& api, const std::string& font) {
    if (!acceptScriptPath(font, "font")) return kLabelFallbackFont;
    if (api.exists()(font + ".fnt")) return font + ".fnt";
    if (auto file = api.FILES.lookup("font/" + font)) return *file;
    if (auto file = api.FILES.lookup("font/" + font + ".ttf")) return *file;
    if (!api.exists()(font)) return kLabelFallbackFont;
    return font;
}

std::string ttfTest(Api& api, const std::string& name) {
    if (!acceptScriptPath(name, "font")) return kSystemFallbackFont;
    std::vector<std::string> candidates{name + ".ttf", name};
    // Manifest entries are added after the plain names, so a usable file found directly wins.
    for (const char* key : {".TTF", ".ttf", ""})
        if (auto file = api.FILES.lookup("font/" + name + key)) candidates.push_back(*file);
    engine::FontLibrary& fonts = api.director().text()->fonts();
    for (const std::string& candidate : candidates) {
        // The full path serves the test only; the candidate itself is returned.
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
