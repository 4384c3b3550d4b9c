/*
 * Turns the words and number pairs of script commands into positions, scales and running tweens. A
 * converter splits the text at commas and looks the first piece up in a keyword table; a hit calls
 * the rule stored there with the sizes measured from the node, a miss reads the pieces as numbers.
 * The effect tables hold functions that share a few helpers, where the sign of one argument picks
 * the direction. The tables are built on first use and stay unchanged.
 */
#include "api/Vocabulary.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/animation/TweenCombined.h"
#include "api/animation/TweenEase.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/Node.h"
#include "vm/values/TextUtils.h"

namespace kova {
namespace {

using Pair = std::pair<double, double>;

constexpr double kEffectDistance = 10;
// Added to the scale factor, not multiplied: a scale of 1 starts or ends at 0.9 or 1.1, a scale of
// 2 at 1.9 or 2.1.
constexpr double kEffectScale = 0.1;
constexpr double kEffectRate = 0.5;

struct Pieces {
    std::string first;
    std::optional<std::string> second;
};

Pieces split(const vm::Value& value) {
    std::vector<std::string> pieces = vm::explode(value.toText(), ",");
    // Pieces after the second are dropped, so "1,2,3" reads as "1,2". A keyword is looked up by
    // the first piece alone, so text after its comma has no effect.
    Pieces out{pieces.front(), std::nullopt};
    if (pieces.size() > 1) out.second = pieces[1];
    return out;
}

double numberOr(const std::optional<std::string>& piece, double fallback) {
    if (!piece) return fallback;
    return vm::parseNumericText(*piece).value_or(fallback);
}

// Content size times the node's own scale without its sign times its ancestors' scales.
Extent displayedSize(const Node& node) {
    auto [w, h] = node.contentSize();
    auto [sx, sy] = node.scale();
    double px = 1, py = 1;
    // A mirrored node covers the same box, hence the absolute value of its own scale. A content
    // width of 200 at scale -2 under ancestors at 0.5 gives 200. Without a live parent the
    // ancestors count as 1.
    if (auto p = node.parent.node.lock()) std::tie(px, py) = p->parentsNodeScale();
    return {w * std::abs(sx) * px, h * std::abs(sy) * py};
}

double fit(double area, double content) { return content == 0 ? 1 : area / content; }

TweenPtr fadeTo(double seconds, double opacity) { return std::make_shared<FadeTo>(seconds, opacity); }

// Appear: from the start state set here back to where the node was, fading in to its stored opacity.
void appearFade(Node& node, double seconds) {
    // Read before the opacity is set to 0, since it is the goal of the fade.
    const double target = node.opacity;
    node.setOpacity(0);
    EaseIn(fadeTo(seconds, target), kEffectRate).run(node);
}

void appearMoving(Node& node, double seconds, double dy) {
    const double target = node.opacity;
    auto [x, y] = node.position();
    // The start is shifted against the movement, so that MoveBy ends at the old position: with y
    // 300 and dy -10 the node starts at 310 and moves back to 300.
    node.setPosition(x, y - dy);
    node.setOpacity(0);
    Spawn({std::make_shared<MoveBy>(seconds, 0, dy), fadeTo(seconds, target)}).run(node);
}

void appearScaling(Node& node, double seconds, double from) {
    const double target = node.opacity;
    auto [sx, sy] = node.scale();
    // The old factors are the goal of ScaleTo; from a scale of 1, -0.1 starts at 0.9 and grows,
    // 0.1 starts at 1.1 and shrinks.
    node.setScaleX(sx + from);
    node.setScaleY(sy + from);
    node.setOpacity(0);
    Spawn({std::make_shared<ScaleTo>(seconds, sx, sy), fadeTo(seconds, target)}).run(node);
}

void disappearMoving(Node& node, double seconds, double dy) {
    Spawn({std::make_shared<MoveBy>(seconds, 0, dy), fadeTo(seconds, 0)}).run(node);
}

void disappearScaling(Node& node, double seconds, double by) {
    auto [sx, sy] = node.scale();
    Spawn({std::make_shared<ScaleTo>(seconds, sx + by, sy + by), fadeTo(seconds, 0)}).run(node);
}

template <class V>
base::OrderedMap<V> table(std::initializer_list<std::pair<const char*, V>> rows) {
    base::OrderedMap<V> map;
    for (const auto& [key, value] : rows) map.set(key, value);
    return map;
}

}  // namespace

const base::OrderedMap<PositionRule>& fs_position() {
    static const auto t = table<PositionRule>({
        {"왼쪽상단", [](Extent, double w, double h) -> Pair { return {w / 2, h / 2}; }},
        {"오른쪽상단", [](Extent p, double w, double h) -> Pair { return {p.first - w / 2, h / 2}; }},
        {"화면중앙", [](Extent p, double, double) -> Pair { return {p.first / 2, p.second / 2}; }},
        {"왼쪽하단", [](Extent p, double w, double h) -> Pair { return {w / 2, p.second - h / 2}; }},
        {"오른쪽하단", [](Extent p, double w, double h) -> Pair { return {p.first - w / 2, p.second - h / 2}; }},
    });
    return t;
}

const base::OrderedMap<SizeRule>& fs_size() {
    static const auto t = table<SizeRule>({
        {"원본크기", [](Extent, double, double) -> Pair { return {1, 1}; }},
        {"두배", [](Extent, double, double) -> Pair { return {2, 2}; }},
        {"화면맞춤", [](Extent p, double w, double h) -> Pair { return {fit(p.first, w), fit(p.second, h)}; }},
    });
    return t;
}

const base::OrderedMap<ImageEffect>& fs_imageEffect() {
    static const auto t = table<ImageEffect>({
        {"페이드", appearFade},
        {"업페이드", [](Node& n, double s) { appearMoving(n, s, -kEffectDistance); }},
        {"다운페이드", [](Node& n, double s) { appearMoving(n, s, kEffectDistance); }},
        {"줌인페이드", [](Node& n, double s) { appearScaling(n, s, -kEffectScale); }},
        {"줌아웃페이드", [](Node& n, double s) { appearScaling(n, s, kEffectScale); }},
    });
    return t;
}

const base::OrderedMap<ImageEffect>& fs_imageDeleteEffect() {
    // Signs follow the appear table, but here the shift or scale change is added on the way out,
    // from the node's present state.
    static const auto t = table<ImageEffect>({
        {"페이드", [](Node& n, double s) { EaseOut(fadeTo(s, 0), kEffectRate).run(n); }},
        {"업페이드", [](Node& n, double s) { disappearMoving(n, s, -kEffectDistance); }},
        {"다운페이드", [](Node& n, double s) { disappearMoving(n, s, kEffectDistance); }},
        {"줌인페이드", [](Node& n, double s) { disappearScaling(n, s, -kEffectScale); }},
        {"줌아웃페이드", [](Node& n, double s) { disappearScaling(n, s, kEffectScale); }},
    });
    return t;
}

std::pair<double, double> StrEnumToPos(const Node& node, const vm::Value& text) {
    const Pieces p = split(text);
    if (const PositionRule* rule = fs_position().find(p.first)) {
        const Extent area = node.parentSize();
        auto [ax, ay] = node.anchor();
        auto [w, h] = displayedSize(node);
        auto [cx, cy] = (*rule)(area, w, h);
        // The rule gives the box's centre; this moves from there to the anchor point, which
        // setPosition places. The anchor's y counts upward while positions count downward, hence
        // the opposite signs. In an area of 1280 by 720, a box of 200 by 100 at "오른쪽하단" has its
        // centre at 1180,670; with anchor 0,0 the result is 1080,720, its bottom left corner.
        return {cx - w * (0.5 - ax), cy + h * (0.5 - ay)};
    }
    return {numberOr(p.first, 0), numberOr(p.second, 0)};
}

std::pair<double, double> StrEnumToScale(const Node& node, const vm::Value& text) {
    const Pieces p = split(text);
    if (const SizeRule* rule = fs_size().find(p.first)) {
        // The bare content size, unlike in StrEnumToPos: the result replaces the node's scale, so
        // the present one must not enter into it.
        auto [w, h] = node.contentSize();
        return (*rule)(node.parentSize(), w, h);
    }
    return {numberOr(p.first, 1), numberOr(p.second, 1)};
}

}  // namespace kova
