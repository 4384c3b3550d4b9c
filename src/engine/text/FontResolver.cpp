/*
 * Turns what a caller names into a font file path by trying ever looser readings: an existing
 * file, a file in the system folder, an installed font picked by fontconfig, and finally the
 * default font. Each step returns as soon as it has an answer. Without fontconfig in the build,
 * the matching step finds nothing.
 */
#include "engine/text/FontResolver.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#ifdef KOVA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    std::error_code ec;
    // The error_code form reports a path that cannot be examined as no file instead of throwing.
    return fs::is_regular_file(path, ec);
}

bool looksLikeFontFile(const fs::path& path) {
    std::string ext = path.extension().string();
    // The cast matters: tolower is undefined for negative values, which char can hold for
    // non-ASCII bytes.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".fnt";
}

// Korean text must render whatever name a script gives, so the matcher is asked for Korean coverage.
std::string matchInstalled([[maybe_unused]] void* config, [[maybe_unused]] std::string_view name) {
#ifdef KOVA_HAVE_FONTCONFIG
    if (!config) return {};
    auto* fc = static_cast<FcConfig*>(config);
    FcPattern* pattern = FcPatternCreate();
    // A string_view need not end in a zero byte, which fontconfig expects.
    const std::string family(name);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ko"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // The pattern holds its own copy of the language set, so this one is released here.
    FcLangSetDestroy(langs);
    // Both substitutions have to come before the match, which expects a completed pattern.
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fc, pattern, &result);
    std::string file;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        // Copied now, because value points into match, which is destroyed next.
        file = reinterpret_cast<const char*>(value);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
#else
    return {};
#endif
}

}  // namespace

// Owns the fontconfig configuration; config stays null without fontconfig, and matchInstalled then
// returns an empty path.
struct FontResolver::Matcher {
    void* config = nullptr;
    Matcher() {
#ifdef KOVA_HAVE_FONTCONFIG
        config = FcInitLoadConfigAndFonts();
#endif
    }
    ~Matcher() {
#ifdef KOVA_HAVE_FONTCONFIG
        if (config) FcConfigDestroy(static_cast<FcConfig*>(config));
#endif
    }
};

FontResolver::FontResolver() = default;
FontResolver::~FontResolver() = default;

std::string FontResolver::defaultFontPath() { return (fs::path(kSystemFontFolder) / kDefaultFontFile).string(); }

FontLocation FontResolver::resolve(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return {defaultFontPath(), {}};
    const fs::path given(nameOrPath);
    if (isFile(given)) return {given.string(), {}};

    const std::string problem = "no such font file";
    // Only a bare name is looked up in the system folder: a script's text never reaches another folder.
    if (given.filename() != given) return {defaultFontPath(), problem};
    const fs::path folder(kSystemFontFolder);
    // The first hit wins, so "NanumMyeongjo" finds NanumMyeongjo.ttf before NanumMyeongjo.otf.
    for (const char* suffix : {"", ".ttf", ".TTF", ".otf"}) {
        const fs::path candidate = folder / (std::string(nameOrPath) + suffix);
        if (isFile(candidate)) return {candidate.string(), {}};
    }
    // A name with a font extension was meant as a file, so it reports a problem instead of going
    // to the matcher for a lookalike.
    if (looksLikeFontFile(given)) return {defaultFontPath(), problem};
    // Created at the first name that gets this far and then kept, as loading the configuration and
    // its fonts is costly.
    if (!matcher_) matcher_ = std::make_unique<Matcher>();
    std::string matched = matchInstalled(matcher_->config, nameOrPath);
    if (!matched.empty() && isFile(matched)) return {matched, {}};
    // No problem is set here: a family name without a match counts as answered by the default
    // font.
    return {defaultFontPath(), {}};
}

}  // namespace engine
