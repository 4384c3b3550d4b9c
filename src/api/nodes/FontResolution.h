#pragma once
// Which font file a label or a text field is drawn with, with fixed fallbacks. Font names come from
// scripts: an absolute path or one with a ".." component is refused with a printed line before any
// file is asked for, and then the fallback is used.
#include <string>

namespace kova {

class Api;

inline constexpr const char* kLabelFallbackFont = "NanumBarunGothic.ttf";
inline constexpr const char* kSystemFallbackFont = "Arial";

// The font file of a label, the first that applies: font + ".fnt" when that file exists (the cached
// existence), FILES["font/" + font], FILES["font/" + font + ".ttf"], the name itself when it is an
// existing file, else kLabelFallbackFont.
std::string labelFontFile(Api& api, const std::string& font);

// The first candidate that the engine can make a TrueType label with: name + ".ttf", name, then
// FILES["font/" + name + ".TTF"], FILES["font/" + name + ".ttf"], FILES["font/" + name] where the
// manifest has them. Each failing candidate prints "error on ttfTest()". kSystemFallbackFont when
// none is usable.
std::string ttfTest(Api& api, const std::string& name);

// What the engine gets for a font file: the full path when the search paths hold the file, else the
// name as it is (a system font name or a bare file name that the engine looks up itself).
std::string engineFontPath(Api& api, const std::string& file);

}  // namespace kova
