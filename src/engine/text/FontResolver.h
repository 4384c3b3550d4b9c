#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kSystemFontFolder = "/usr/share/fonts/truetype/nanum";
inline constexpr std::string_view kDefaultFontFile = "NanumGothic.ttf";

struct FontLocation {
    std::string path;
    std::string problem;  // why a name that looks like a file was not used; empty when all is well
};

// Turns a font file path or a system font name ("Arial", "NanumMyeongjo") into a file path.
class FontResolver {
public:
    FontResolver();
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    // An existing file is itself; otherwise a bare name is looked for in the system font folder
    // (with or without ".ttf"), then given to the font matcher, which prefers fonts with Korean;
    // otherwise, or for a path that does not exist, the default font.
    FontLocation resolve(std::string_view nameOrPath);
    static std::string defaultFontPath();

private:
    struct Matcher;
    std::unique_ptr<Matcher> matcher_;
};

}  // namespace engine
