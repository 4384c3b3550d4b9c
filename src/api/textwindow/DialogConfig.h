#pragma once
// One configuration of the text window (`DialogConfig`): where the window sits, what it is drawn
// with, how letters look and how fast they come, the cursor, the name window and link blocks.
// A field that was never given stays absent, so the window can tell "not given" from any value;
// the readers at the bottom give the defaults. The window keeps the record object itself
// (shared), so an edit of a stored record applies at the next build. Saves keep it as JSON with
// the field names below.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace kova {

// Red, green, blue and, where it is used, alpha (applied as opacity), 0 to 255.
using ColorList = std::vector<double>;
// Outline r, g, b, a, width; shadow r, g, b, a, dx, dy, blur (y downward); glow r, g, b, a.
using EffectList = std::vector<double>;

struct DialogCursorConfig {
    std::optional<std::string> sprite;  // absent or empty: a colour box
    std::optional<std::string> anim;    // absent: still; not a registered animation: the blink
    std::optional<double> width, height;
    std::optional<ColorList> color;
};

struct DialogNameConfig {
    std::optional<double> x, y, width, height;
    std::optional<std::string> path;
    std::optional<ColorList> background_color;
    std::optional<std::string> font;
    std::optional<double> text_size;
    std::optional<ColorList> text_color;
    std::optional<std::string> text_align;  // a position keyword or "x,y"
    std::optional<EffectList> text_outline, text_shadow, text_outglow;
};

struct DialogLinkBlockConfig {
    std::optional<ColorList> color;
    std::optional<bool> fitWidth;
    std::optional<std::string> unselect, select, linkSound;
};

struct DialogConfig {
    std::optional<double> x, y, width, height;
    std::optional<std::string> path;
    std::optional<ColorList> background_color;
    std::optional<double> marginX, marginY, lineGap;
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<ColorList> text_color;
    std::optional<double> text_rate;
    std::optional<std::string> text_anim, sound;
    std::optional<double> keyName;
    std::optional<std::string> effect;
    std::optional<double> effectSec;
    std::optional<std::string> appearAnim, disappearAnim;
    std::optional<EffectList> text_outline, text_shadow, text_outglow;
    DialogCursorConfig cursor;
    DialogNameConfig name;
    DialogLinkBlockConfig linkBlock;

    // Absent fields are left out; texts and numbers in the forms of native/JsonText.h.
    nlohmann::json toJson() const;
    // Keys it does not know are ignored; a known key with a value of the wrong kind is refused
    // with a message naming it.
    static std::variant<DialogConfig, std::string> fromJson(const nlohmann::json& record);
};

inline constexpr const char* kDialogDefaultFont = "NanumBarunGothic";

// Component i of a colour, 255 when the list or the component is missing.
double colorComponent(const std::optional<ColorList>& color, std::size_t i);
// Red, green, blue, alpha with the given alpha for a missing fourth component.
std::array<double, 4> colorRgba(const std::optional<ColorList>& color, double missingAlpha = 255);

// The first N numbers of an effect list, 0 for each that is missing; none without a list.
template <std::size_t N>
std::optional<std::array<double, N>> effectNumbers(const std::optional<EffectList>& list) {
    if (!list) return std::nullopt;
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N && i < list->size(); ++i) out[i] = (*list)[i];
    return out;
}

}  // namespace kova
