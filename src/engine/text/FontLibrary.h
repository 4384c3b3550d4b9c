#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Font.h"
#include "engine/text/FontResolver.h"

namespace engine {

// Loads fonts once per file and hands them out by path or system font name. A font that cannot be
// found or read prints an error once and is replaced by the default font; every font falls back
// to the default font for letters it lacks.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Never null.
    Font* font(std::string_view nameOrPath);
    Font* defaultFont() { return default_; }  // never null

    // Whether the name gives a font of its own rather than the fallback (a font test).
    bool usable(std::string_view nameOrPath);

private:
    Font* load(const std::string& path, std::string& error);

    struct FreeType;
    std::unique_ptr<FreeType> freetype_;  // first, so that it outlives the fonts
    FontResolver resolver_;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> byPath_;
    std::map<std::string, Font*, std::less<>> byName_;
    std::unique_ptr<Font> empty_;  // stands in when not even the default font loads
    Font* default_ = nullptr;
};

}  // namespace engine
