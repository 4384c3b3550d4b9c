/*
 * Hands out fonts by name through two maps: byPath_ owns one font per file, and byName_ remembers
 * the answer for each name asked. A new name goes through the resolver to a path, then through
 * load. The constructor loads the default font first, because later fonts take it as their
 * fallback.
 */
#include "engine/text/FontLibrary.h"

#include "base/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace engine {

// Ties FreeType's start and end to one object. After a failed start library stays null, which load
// checks.
struct FontLibrary::FreeType {
    FT_Library library = nullptr;
    FreeType() {
        if (FT_Init_FreeType(&library) != 0) base::logf("font: FreeType failed to start\n");
    }
    ~FreeType() {
        if (library) FT_Done_FreeType(library);
    }
};

FontLibrary::FontLibrary() : freetype_(std::make_unique<FreeType>()) {
    const std::string path = FontResolver::defaultFontPath();
    std::string error;
    // default_ is still null during this call, so the default font itself gets no fallback.
    default_ = load(path, error);
    if (!default_) {
        empty_ = Font::placeholder();
        default_ = empty_.get();
        base::logf("font: cannot load the default font \"%s\": %s; text will not show\n", path.c_str(),
                     error.c_str());
    }
}

// Defined here because unique_ptr needs the complete FreeType type to delete it.
FontLibrary::~FontLibrary() = default;

Font* FontLibrary::load(const std::string& path, std::string& error) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second.get();
    if (!freetype_->library) {
        error = "FreeType is not running";
        return nullptr;
    }
    std::unique_ptr<Font> font = Font::fromFile(freetype_->library, path, error);
    if (!font) return nullptr;
    font->setFallback(default_);
    return byPath_.emplace(path, std::move(font)).first->second.get();
}

Font* FontLibrary::font(std::string_view nameOrPath) {
    if (auto it = byName_.find(nameOrPath); it != byName_.end()) return it->second;
    const FontLocation location = resolver_.resolve(nameOrPath);
    std::string error = location.problem;
    Font* found = error.empty() ? load(location.path, error) : nullptr;
    if (!found) {
        found = default_;
        base::logf("font: cannot use \"%.*s\": %s; using %s\n", static_cast<int>(nameOrPath.size()),
                     nameOrPath.data(), error.c_str(), FontResolver::defaultFontPath().c_str());
    }
    // The default is stored for a failed name as well, so its message prints only once.
    byName_.emplace(std::string(nameOrPath), found);
    return found;
}

// Bypasses font(), so a failure prints nothing from here and byName_ is unchanged; a font that
// loads stays in byPath_.
bool FontLibrary::usable(std::string_view nameOrPath) {
    const FontLocation location = resolver_.resolve(nameOrPath);
    std::string error = location.problem;
    return error.empty() && load(location.path, error) != nullptr;
}

}  // namespace engine
