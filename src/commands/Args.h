#pragma once
// The argument conventions that every command shares, on vm::CommandArgs. A handler reads its
// arguments through Args under its command's name ("이미지" reads "이미지.파일명"): the value the
// call wrote, else the project default "___이미지.파일명", else the handler's own default. Any value
// the call wrote counts, the empty text and 0 included; only an unset one falls through.
//
//   yes words    only the exact text "예" is yes; "아니오", "", numbers are no
//   numbers      a number or a numeric text; another value gives the command's fallback (number
//                fails the command instead, with a printed message)
//   위치, x, y   x and y win over 위치 as soon as either reads as a number; the other counts 0
//   크기         a size keyword or "sx,sy"
//   색상         "r,g,b"; what a missing or non-numeric piece counts as is each command's own rule
//   반전         "좌우", "상하", "상하좌우"; anything else mirrors nothing
//   anchor       "설정.이미지중심" ("ax,ay", y from the top, "0.5,0.5" when unset) gives (ax, 1 - ay)
//   GUI "예"     the interface layer: a z order and touch priority GUI_PRIORITY
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/Vocabulary.h"
#include "vm/CommandArgs.h"
#include "vm/values/Value.h"

namespace kova {
class Node;
}

namespace commands {

// Touch priorities of the interface layer and of the click-wait node.
inline constexpr double GUI_PRIORITY = 60000;
inline constexpr double CLICK_WAIT_PRIORITY = 55000;
// The z order of the engine library's interface layer (the game's library uses its own).
inline constexpr double kInterfaceZ = 9999999;

bool isYes(const vm::Value& v);
// The number a value reads as: a number, or a text that reads as one.
std::optional<double> numberOf(const vm::Value& v);
// A text (a number by its text form) split at commas, each piece a number or nothing.
std::vector<std::optional<double>> numberParts(const vm::Value& v);

// The first N pieces of a comma-joined value, a missing piece or one that is no number counting
// `missing` (outlines, shadows, glows, sizes).
template <std::size_t N>
std::array<double, N> piecesOf(const vm::Value& v, double missing = 0) {
    const auto parts = numberParts(v);
    std::array<double, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = i < parts.size() ? parts[i].value_or(missing) : missing;
    return out;
}

// What a missing piece of a colour and a piece that is not a number count as.
struct ColourRule {
    double missing = 255;
    double notNumber = 255;
};
std::array<double, 3> colourOf(const vm::Value& v, ColourRule rule = {});

struct Flip {
    bool horizontal = false;
    bool vertical = false;
};
Flip flipOf(const vm::Value& v);

// Where a new node goes: x and y, or the 위치 value.
struct Position {
    std::optional<std::pair<double, double>> xy;
    vm::Value keyword;
    // The position to hand to setPosition: xy, or 위치 against the node's size, anchor and scale
    // as they are now (so set those first).
    std::pair<double, double> on(const kova::Node& node) const;
    void apply(kova::Node& node) const;
};

// The engine anchor of new images and nodes, a missing or non-numeric piece counting 0.5.
std::pair<double, double> imageAnchor(const vm::Machine& vm);
// The interface layer: z order z, touch priority GUI_PRIORITY.
void putOnInterfaceLayer(kova::Node& node, double z = kInterfaceZ);
// The entry and exit effects by name; null for a name outside each vocabulary.
const kova::ImageEffect* entryEffect(const vm::Value& name);
const kova::ImageEffect* exitEffect(const vm::Value& name);

class Args {
public:
    Args(const vm::Machine& vm, std::string command) : vm_(vm), args_(vm, std::move(command)) {}

    const std::string& command() const { return args_.name(); }
    vm::Value raw(std::string_view arg, vm::Value fallback = {}) const { return args_.raw(arg, std::move(fallback)); }
    std::string text(std::string_view arg, std::string_view fallback = "") const { return args_.text(arg, fallback); }
    // A number or numeric text; any other value fails the command with a ScriptError.
    double number(std::string_view arg, double fallback) const { return args_.number(arg, fallback); }
    // A number or numeric text; an unset argument reads `fallback`, and a value that is no number
    // gives `notNumber`.
    double numberOr(std::string_view arg, vm::Value fallback, double notNumber) const;
    // The number, or nothing when unset or not a number (x and y of positions).
    std::optional<double> optionalNumber(std::string_view arg) const { return numberOf(raw(arg)); }
    bool yes(std::string_view arg, bool fallback = false) const;

    // 위치 (fallback "화면중앙") with x and y.
    Position position(vm::Value fallback = "화면중앙", std::string_view arg = "위치") const;
    // 크기 as the scale factors to hand to setScale for that node.
    std::pair<double, double> scale(const kova::Node& node, vm::Value fallback = "원본크기",
                                    std::string_view arg = "크기") const;
    std::array<double, 3> colour(std::string_view arg, vm::Value fallback, ColourRule rule) const {
        return colourOf(raw(arg, std::move(fallback)), rule);
    }
    Flip flip(std::string_view arg = "반전") const { return flipOf(raw(arg)); }
    const vm::Machine& machine() const { return vm_; }

private:
    const vm::Machine& vm_;
    vm::CommandArgs args_;
};

}  // namespace commands
