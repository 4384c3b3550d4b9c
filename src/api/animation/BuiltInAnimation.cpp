/*
 * Turns the arguments of the "애니메이션" command into running animations. findAnimation looks a name
 * up in one constant table, and the entry's function reads its arguments through Args, builds
 * tween objects and hands them to runEased, which wraps them in the named easing and starts them
 * on the node. The tremble and the sprite frames go to timer-based starters instead. This code
 * keeps no state between calls: what goes on running belongs to the node or to a timer.
 */
#include "api/animation/BuiltInAnimation.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/Api.h"
#include "api/animation/EaseNames.h"
#include "api/animation/SpriteFrames.h"
#include "api/animation/Tremble.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/Node.h"
#include "api/nodes/Sprite.h"
#include "vm/CommandArgs.h"
#include "vm/Machine.h"
#include "vm/values/TextUtils.h"

namespace kova {
namespace {

using vm::ScriptError;

// The arguments of the running "애니메이션" call.
class Args {
public:
    Args(const vm::Machine& vm, std::string_view animation)
        : args_(vm, std::string(kAnimationCommand)), animation_(animation) {}

    // A number or a numeric text; the fallback when unset; the call fails on anything else.
    double number(std::string_view name, double fallback) const {
        const vm::Value v = args_.raw(name);
        if (v.isNil()) return fallback;
        const std::optional<double> n = v.toNumber();
        if (!n) fail(std::string(name) + " \"" + v.toText() + "\" is not a number");
        return *n;
    }
    // Gives none for text that is no number, where number() would fail, so the caller can try
    // another argument or a default.
    std::optional<double> numberOrNone(std::string_view name) const { return args_.raw(name).toNumber(); }
    vm::Value raw(std::string_view name) const { return args_.raw(name); }
    std::string text(std::string_view name, std::string_view fallback = "") const { return args_.text(name, fallback); }
    bool yes(std::string_view name) const { return args_.flag(name); }
    double seconds() const { return number("시간", 1); }
    std::string ease() const { return text("가속"); }

    // The pieces of a comma list read as numbers; a missing piece is `missing` (none: the call fails).
    template <std::size_t N>
    std::array<double, N> numbers(std::string_view name, std::string_view fallback,
                                  std::optional<double> missing) const {
        const std::string list = text(name, fallback);
        const std::vector<std::string> pieces = vm::explode(list, ",");
        std::array<double, N> out{};
        for (std::size_t i = 0; i < N; ++i) {
            // Pieces past N are ignored. A missing piece takes `missing`, but a piece that is
            // there and does not parse fails even so: for N = 2 and `missing` 0, "30" gives 30 and
            // 0, while "30,x" throws.
            std::optional<double> n = i < pieces.size() ? vm::parseNumericText(pieces[i]) : missing;
            if (!n) fail(std::string(name) + " \"" + list + "\" is not " + std::to_string(N) + " numbers");
            out[i] = *n;
        }
        return out;
    }

    // Callers dereference an optional right after a check that ends here, so this must never
    // return.
    [[noreturn]] void fail(const std::string& why) const { throw ScriptError(std::string(animation_) + ": " + why); }

private:
    vm::CommandArgs args_;
    // A view, not a copy: the text must outlive the object. The callers here pass literals. It
    // only labels errors; arguments are looked up under the command's name.
    std::string_view animation_;
};

// The easing goes around the finished action, so it shapes a whole sequence or spawn and not its
// single steps.
void runEased(const Args& args, TweenPtr action, Node& node) { withEase(args.ease(), std::move(action))->run(node); }

const Node* parentNode(const Node& node) { return node.parent.node.lock().get(); }

// Cycles 1 to n joined in order, each after a Sequence of all before it; none when n is below 1.
// More cycles than this are refused: each is four actions, and a shake is never that long.
constexpr double kMaxCycles = 10000;

// The cycles one after another; none for fewer than one. Flat, so that a long shake needs no deep
// nesting of sequences (the order and the end state are those of nested ones).
TweenPtr cycles(double n, const std::function<TweenPtr()>& cycle) {
    // Written as a negated comparison so that NaN gives no action too.
    if (!(n >= 1)) return nullptr;
    if (n < 2) return cycle();
    std::vector<TweenPtr> all;
    // A fractional n is rounded down: 2.5 adds cycles for i = 1 and i = 2.
    for (double i = 1; i <= n; ++i) all.push_back(cycle());
    return std::make_shared<Sequence>(std::move(all));
}

// `seconds` is the length of each step, not of the whole. Offsets are relative, so steps that sum
// to zero bring the node back to where it began.
TweenPtr moves(double seconds, std::initializer_list<std::pair<double, double>> steps) {
    std::vector<TweenPtr> out;
    for (auto [dx, dy] : steps) out.push_back(std::make_shared<MoveBy>(seconds, dx, dy));
    return std::make_shared<Sequence>(std::move(out));
}

void shake(vm::Machine& vm, Node& node, std::string_view name, bool vertical) {
    const Args args(vm, name);
    const double w = args.number("폭", 1), n = args.number("횟수", 1), t = args.seconds();
    // Tested before cycles runs, because that builds the actions of all n cycles up front.
    if (n > kMaxCycles) args.fail("횟수 " + vm::numberText(n) + " is more than " + vm::numberText(kMaxCycles));
    // A cycle is four equal steps of half the 폭. With 폭 50, 횟수 2 and 시간 1 a step lasts 0.125 s and
    // the offset goes 25, 0, -25, 0. For a 횟수 of 0 the step length is never used: cycles gives
    // null and the call fails below.
    const double step = t / (4 * n), h = w / 2;
    TweenPtr all = cycles(n, [&] {
        return vertical ? moves(step, {{0, h}, {0, -h}, {0, -h}, {0, h}})
                        : moves(step, {{h, 0}, {-h, 0}, {-h, 0}, {h, 0}});
    });
    if (!all) args.fail("횟수 " + vm::numberText(n) + " makes no cycle");
    runEased(args, all, node);
}

void move(vm::Machine& vm, Node& node) {
    const Args args(vm, "이동");
    const auto [x, y] = args.numbers<2>("위치", "0,0", 0);
    const double t = args.seconds();
    const Node* parent = args.yes("레거시") ? nullptr : parentNode(node);
    runEased(args, std::make_shared<MoveTo>(node.api(), t, x, y, parent), node);
}

void rotate(vm::Machine& vm, Node& node) {
    const Args args(vm, "회전");
    const double angle = args.number("각도", 0);
    runEased(args, std::make_shared<RotateTo>(args.seconds(), angle), node);
}

void scale(vm::Machine& vm, Node& node) {
    const Args args(vm, "크기");
    // With no filler for a missing piece, a single number such as "150" fails here, whereas a 위치
    // of "150" is read as 150 and 0.
    const auto [sx, sy] = args.numbers<2>("크기", "100,100", std::nullopt);
    runEased(args, std::make_shared<ScaleTo>(args.seconds(), sx, sy), node);
}

void jump(vm::Machine& vm, Node& node) {
    const Args args(vm, "점프");
    const auto [x, y] = args.numbers<2>("위치", "0,0", 0);
    const double count = args.number("횟수", 0), height = args.number("높이", 0);
    runEased(args, std::make_shared<JumpTo>(node.api(), args.seconds(), x, y, height, count), node);
}

void fade(vm::Machine& vm, Node& node) {
    const Args args(vm, "투명");
    // 투명 wins over 투명도, and 1 is the last resort. A value that is no number falls through to the
    // next source instead of failing the call.
    const double target = args.numberOrNone("투명").value_or(args.numberOrNone("투명도").value_or(1));
    runEased(args, std::make_shared<FadeTo>(args.seconds(), target), node);
}

void blink(vm::Machine& vm, Node& node) {
    const Args args(vm, "블링크");
    const double count = args.number("횟수", 1);
    runEased(args, std::make_shared<Blink>(args.seconds(), count), node);
}

void tint(vm::Machine& vm, Node& node) {
    const Args args(vm, "색상");
    // A short list is filled up with 255: "10,20" gives 10, 20 and 255.
    const auto [r, g, b] = args.numbers<3>("색상", "255,255,255", 255);
    runEased(args, std::make_shared<TintTo>(args.seconds(), r, g, b), node);
}

void shakeVertical(vm::Machine& vm, Node& node) { shake(vm, node, "상하흔들기", true); }
void shakeHorizontal(vm::Machine& vm, Node& node) { shake(vm, node, "좌우흔들기", false); }

void tremble(vm::Machine& vm, Node& node) {
    const Args args(vm, "떨림");
    const double w = args.number("폭", 1);
    // A 시간 that is no number becomes 1 here, where seconds() would fail the call.
    startTremble(node, w, args.numberOrNone("시간").value_or(1));
}

void walk(vm::Machine& vm, Node& node) {
    const Args args(vm, "걷기");
    const double w = args.number("폭", 1), n = args.number("횟수", 1), t = args.seconds();
    if (n > kMaxCycles) args.fail("횟수 " + vm::numberText(n) + " is more than " + vm::numberText(kMaxCycles));
    const std::vector<std::string> zoom = vm::explode(args.text("확대"), ",");
    // A factor that is missing or does not parse is 1, so "1.3" alone gives 1.3 for x and 1 for y.
    auto factor = [&](std::size_t i) { return i < zoom.size() ? vm::parseNumericText(zoom[i]).value_or(1) : 1.0; };
    std::vector<TweenPtr> together;
    // One bob is a move by half the 폭 and back: with 폭 40, 횟수 5 and 시간 1, 20 each way in 0.1 s.
    // For a 횟수 below 1 cycles returns null without calling the lambda, so nothing is divided by
    // zero and the scaling runs alone; the shakes fail in that case.
    if (TweenPtr bob = cycles(n, [&] { return moves(t / (2 * n), {{0, w / 2}, {0, -w / 2}}); }))
        together.push_back(bob);
    together.push_back(std::make_shared<ScaleBy>(t, factor(0), factor(1)));
    runEased(args, std::make_shared<Spawn>(std::move(together)), node);
}

void spriteFrames(vm::Machine& vm, Node& node) {
    const Args args(vm, "스프라이트");
    const std::string name = args.text("스프라이트");
    // An empty name starts nothing and is no error, even on a node that is no Sprite, since that
    // is tested afterwards.
    if (name.empty()) return;
    auto* sprite = dynamic_cast<Sprite*>(&node);
    if (!sprite) args.fail("node " + node.id + " is not an image node");
    const double start = args.number("시작", 1), end = args.number("끝", 1), frame = args.number("프레임시간", 0.1);
    // Only a 반복 of 0 cycles; any other value, a text that is no number too, makes one pass.
    const vm::Value repeat = args.raw("반복");
    // An unset 반복 cycles as well. An empty optional compares unequal to 0, which is how text that
    // is no number ends up as one pass.
    const bool onePass = !repeat.isNil() && repeat.toNumber() != std::optional<double>(0);
    startSpriteFrames(*sprite, name, start, end, frame, onePass);
}

// The templates are not the defaults the functions fall back on: "회전" suggests 각도=90, yet rotate
// uses 0 when nothing sets 각도.
constexpr std::array<NamedAnimation, 12> kAnimations{{
    {"이동", R"(위치="0,0", 시간=1, 가속="")", &move},
    {"회전", R"(각도=90, 시간=1, 가속="")", &rotate},
    {"크기", R"(크기="100,100", 시간=1, 가속="")", &scale},
    {"점프", R"(위치="100,0", 횟수=1, 높이=50, 시간=1, 가속="")", &jump},
    {"투명", R"(투명도=1, 시간=1, 가속="")", &fade},
    {"블링크", R"(횟수=5, 시간=1, 가속="")", &blink},
    {"색상", R"(색상="255,255,255", 시간=1, 가속="")", &tint},
    {"상하흔들기", R"(폭=50, 횟수=1, 시간=1, 가속="")", &shakeVertical},
    {"좌우흔들기", R"(폭=50, 횟수=1, 시간=1, 가속="")", &shakeHorizontal},
    {"떨림", R"(폭=4, 시간=1, 가속="")", &tremble},
    {"걷기", R"(폭=40, 횟수=5, 확대="1.3,1.3", 시간=1, 가속="")", &walk},
    {"스프라이트", R"(스프라이트="이미지이름", 시작=0, 끝=5, 프레임시간=0.1, 반복=0)", &spriteFrames},
}};

}  // namespace

// The span, like the pointers findAnimation returns, refers to the constant table and stays valid
// for the whole run.
std::span<const NamedAnimation> fs_animation() { return kAnimations; }

const NamedAnimation* findAnimation(std::string_view name) {
    for (const NamedAnimation& a : kAnimations)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace kova
