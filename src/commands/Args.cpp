/*
 * Turns loosely typed script values into what the handlers work with: numbers, colours, mirror
 * flags, positions, scales and effects. The free functions read a value already in hand; the Args
 * methods first fetch it through raw and then pass it on. Number, colour and anchor readings are
 * lenient, so a piece that does not fit becomes a fallback instead of failing the command.
 */
#include "commands/Args.h"

#include "api/nodes/Node.h"
#include "vm/Machine.h"

namespace commands {

bool isYes(const vm::Value& v) { return v.isText() && v.text() == "예"; }

std::optional<double> numberOf(const vm::Value& v) { return v.toNumber(); }

// A value that is neither text nor number gives an empty list, but the empty text gives one piece.
// A trailing comma counts too: "1,2," gives three pieces.
std::vector<std::optional<double>> numberParts(const vm::Value& v) {
    std::vector<std::optional<double>> parts;
    if (!v.isText() && !v.isNumber()) return parts;
    const std::string text = v.toText();
    std::string_view rest = text;
    for (;;) {
        const size_t comma = rest.find(',');
        parts.push_back(vm::parseNumericText(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return parts;
}

// With missing 0 and notNumber 255, "10,x" gives 10, 255, 0. Pieces after the third are ignored.
std::array<double, 3> colourOf(const vm::Value& v, ColourRule rule) {
    const auto parts = numberParts(v);
    std::array<double, 3> c{rule.missing, rule.missing, rule.missing};
    for (size_t i = 0; i < c.size() && i < parts.size(); ++i) c[i] = parts[i].value_or(rule.notNumber);
    return c;
}

Flip flipOf(const vm::Value& v) {
    if (!v.isText()) return {};
    const std::string& t = v.text();
    if (t == "좌우") return {true, false};
    if (t == "상하") return {false, true};
    if (t == "상하좌우") return {true, true};
    return {};
}

std::pair<double, double> Position::on(const kova::Node& node) const {
    return xy ? *xy : kova::StrEnumToPos(node, keyword);
}

void Position::apply(kova::Node& node) const {
    auto [x, y] = on(node);
    node.setPosition(x, y);
}

// The setting counts y from the top, so "0.5,0.2" gives (0.5, 0.8).
std::pair<double, double> imageAnchor(const vm::Machine& vm) {
    vm::Value setting = vm.vars().get("설정.이미지중심");
    if (setting.isNil() || setting.isFalse()) setting = "0.5,0.5";
    const auto parts = numberParts(setting);
    const double ax = parts.size() > 0 ? parts[0].value_or(0.5) : 0.5;
    const double ay = parts.size() > 1 ? parts[1].value_or(0.5) : 0.5;
    return {ax, 1 - ay};
}

void putOnInterfaceLayer(kova::Node& node, double z) {
    node.setZ(z);
    node.touchPriority = GUI_PRIORITY;
}

const kova::ImageEffect* entryEffect(const vm::Value& name) {
    return name.isText() ? kova::fs_imageEffect().find(name.text()) : nullptr;
}

const kova::ImageEffect* exitEffect(const vm::Value& name) {
    return name.isText() ? kova::fs_imageDeleteEffect().find(name.text()) : nullptr;
}

// The fallback is read as a number too, so one that is not numeric also ends as notNumber.
double Args::numberOr(std::string_view arg, vm::Value fallback, double notNumber) const {
    return numberOf(raw(arg, std::move(fallback))).value_or(notNumber);
}

// The fallback applies only to an unset argument; a written "" is no even when the fallback is
// true.
bool Args::yes(std::string_view arg, bool fallback) const {
    vm::Value v = raw(arg);
    return v.isNil() ? fallback : isYes(v);
}

// x alone as 100 gives (100, 0), and the keyword is then not read. Both go through raw, so a
// project default for x or y also counts.
Position Args::position(vm::Value fallback, std::string_view arg) const {
    Position p;
    auto x = optionalNumber("x"), y = optionalNumber("y");
    if (x || y) p.xy = std::pair(x.value_or(0), y.value_or(0));
    else p.keyword = raw(arg, std::move(fallback));
    return p;
}

std::pair<double, double> Args::scale(const kova::Node& node, vm::Value fallback, std::string_view arg) const {
    return kova::StrEnumToScale(node, raw(arg, std::move(fallback)));
}

}  // namespace commands
