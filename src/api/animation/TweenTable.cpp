/*
 * Makes a tween from a class name and a list of arguments of mixed kinds. makeAnim finds the name
 * in kTable, wraps the arguments in Args and runs the entry's maker, which pulls them out by
 * position. A maker does not stop at a bad argument: Args hands it a zero or a null and records
 * the first problem, which makeAnim checks afterwards. A maker must therefore ask for every
 * position it accepts, because the highest one asked for is also the number of arguments allowed.
 */
#include "api/animation/TweenTable.h"

#include <algorithm>
#include <array>
#include <memory>

#include "api/animation/TweenCombined.h"
#include "api/animation/TweenEase.h"
#include "api/animation/TweenSimple.h"

namespace kova {
namespace {

// Reads arguments by position and remembers the first problem and how many were used.
class Args {
public:
    explicit Args(const std::vector<AnimArg>& args) : args_(args) {}

    // The 0 for a bad argument only lets the maker run to its end; the recorded error makes
    // makeAnim discard what was built from it.
    double number(size_t i) {
        use(i);
        if (const double* n = at<double>(i, "a number")) return *n;
        return 0;
    }
    TweenPtr action(size_t i) {
        use(i);
        if (const TweenPtr* a = at<TweenPtr>(i, "an action")) {
            // An argument can be of the right kind and still hold a null tween, which gets a
            // message of its own.
            if (*a) return *a;
            fail(i, "is an empty action");
        }
        return nullptr;
    }
    // An optional last argument.
    const Node* parent(size_t i) {
        // The position is marked as used before the size test, so a parent that is given is not
        // counted as one too many. Leaving it out is no error, but a value of another kind is; a
        // null node pointer is passed on as no parent.
        use(i);
        if (i >= args_.size()) return nullptr;
        if (const Node* const* p = at<const Node*>(i, "a node")) return *p;
        return nullptr;
    }
    // Every argument is asked for, so a list can never have one too many, and an empty list is
    // accepted without an error.
    std::vector<TweenPtr> actions() {
        std::vector<TweenPtr> out;
        for (size_t i = 0; i < args_.size(); ++i) out.push_back(action(i));
        return out;
    }
    // Valid once the maker has finished, since used_ is not final before that. An earlier error
    // goes before a surplus: FadeTo reads two arguments, so four good ones report argument 3 as
    // one too many.
    std::string problem() const {
        if (error_.empty() && args_.size() > used_)
            return "argument " + std::to_string(used_ + 1) + " is one too many";
        return error_;
    }

private:
    template <class T>
    const T* at(size_t i, const char* kind) {
        if (i >= args_.size()) {
            fail(i, std::string("is missing: ") + kind + " is needed");
            return nullptr;
        }
        // The variant must hold exactly T; nothing is converted from one kind to another.
        if (const T* v = std::get_if<T>(&args_[i])) return v;
        fail(i, std::string("is not ") + kind);
        return nullptr;
    }
    // Keeps the highest position plus one, so the order of the reads does not matter: reading
    // position 3 makes four arguments allowed.
    void use(size_t i) { used_ = std::max(used_, i + 1); }
    void fail(size_t i, const std::string& why) {
        // Later problems are ignored, so the message names the first bad argument in the order in
        // which the maker reads them. Positions count from 0 in the code and from 1 in the
        // message.
        if (error_.empty()) error_ = "argument " + std::to_string(i + 1) + " " + why;
    }

    // A reference, not a copy: the list must outlive the reader, which makeAnim ensures by keeping
    // the reader inside its own call.
    const std::vector<AnimArg>& args_;
    size_t used_ = 0;
    std::string error_;
};

using Maker = TweenPtr (*)(const Api&, Args&);

template <class Ease>
TweenPtr named(const Api&, Args& a) {
    return std::make_shared<Ease>(a.action(0));
}

template <class Ease>
TweenPtr rated(const Api&, Args& a) {
    // The inner action is read before the rate, so when both are wrong argument 1 is the one
    // reported.
    auto inner = a.action(0);
    return std::make_shared<Ease>(inner, a.number(1));
}

// The name is a view of a string literal, which lasts as long as the program, and the maker is a
// plain function pointer, so the lambdas in the table cannot capture anything.
struct Entry {
    std::string_view name;
    Maker make;
};

// Arguments are read into locals first: the order of evaluation inside a call is unspecified.
constexpr std::array<Entry, 28> kTable{{
    {"MoveBy", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), dx = a.number(1), dy = a.number(2);
         return std::make_shared<MoveBy>(s, dx, dy);
     }},
    {"MoveTo", [](const Api& api, Args& a) -> TweenPtr {
         double s = a.number(0), x = a.number(1), y = a.number(2);
         // The parent can be read inside the call because the three numbers are already in locals
         // and no other read competes with it.
         return std::make_shared<MoveTo>(api, s, x, y, a.parent(3));
     }},
    {"RotateTo", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), angle = a.number(1);
         return std::make_shared<RotateTo>(s, angle);
     }},
    {"FadeTo", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), opacity = a.number(1);
         return std::make_shared<FadeTo>(s, opacity);
     }},
    {"ScaleTo", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), sx = a.number(1), sy = a.number(2);
         return std::make_shared<ScaleTo>(s, sx, sy);
     }},
    {"ScaleBy", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), fx = a.number(1), fy = a.number(2);
         return std::make_shared<ScaleBy>(s, fx, fy);
     }},
    {"TintTo", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), r = a.number(1), g = a.number(2), b = a.number(3);
         return std::make_shared<TintTo>(s, r, g, b);
     }},
    {"DelayTime", [](const Api&, Args& a) -> TweenPtr { return std::make_shared<DelayTime>(a.number(0)); }},
    {"JumpTo", [](const Api& api, Args& a) -> TweenPtr {
         double s = a.number(0), x = a.number(1), y = a.number(2), height = a.number(3), jumps = a.number(4);
         return std::make_shared<JumpTo>(api, s, x, y, height, jumps);
     }},
    {"Blink", [](const Api&, Args& a) -> TweenPtr {
         double s = a.number(0), count = a.number(1);
         return std::make_shared<Blink>(s, count);
     }},
    {"Spawn", [](const Api&, Args& a) -> TweenPtr { return std::make_shared<Spawn>(a.actions()); }},
    {"Sequence", [](const Api&, Args& a) -> TweenPtr { return std::make_shared<Sequence>(a.actions()); }},
    {"Forever", [](const Api&, Args& a) -> TweenPtr { return std::make_shared<Forever>(a.action(0)); }},
    {"EaseSineIn", named<EaseSineIn>},
    {"EaseSineOut", named<EaseSineOut>},
    {"EaseSineInOut", named<EaseSineInOut>},
    {"EaseBounceIn", named<EaseBounceIn>},
    {"EaseBounceOut", named<EaseBounceOut>},
    {"EaseBounceInOut", named<EaseBounceInOut>},
    {"EaseBackIn", named<EaseBackIn>},
    {"EaseBackOut", named<EaseBackOut>},
    {"EaseBackInOut", named<EaseBackInOut>},
    {"EaseElasticIn", named<EaseElasticIn>},
    {"EaseElasticOut", named<EaseElasticOut>},
    {"EaseElasticInOut", named<EaseElasticInOut>},
    {"EaseIn", rated<EaseIn>},
    {"EaseOut", rated<EaseOut>},
    {"EaseInOut", rated<EaseInOut>},
}};

// Built from kTable at compile time, so a new entry shows up here in the same order without a
// second list to maintain.
constexpr std::array<std::string_view, kTable.size()> kNames = [] {
    std::array<std::string_view, kTable.size()> names{};
    for (size_t i = 0; i < kTable.size(); ++i) names[i] = kTable[i].name;
    return names;
}();

}  // namespace

// The span points at static storage, so callers may keep it.
std::span<const std::string_view> animClassNames() { return kNames; }

MadeAnim makeAnim(const Api& api, std::string_view className, const std::vector<AnimArg>& args) {
    // The name must match exactly, upper and lower case included.
    auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Entry& e) { return e.name == className; });
    if (it == kTable.end()) return {nullptr, "no tween action class " + std::string(className)};
    Args reader(args);
    TweenPtr action = it->make(api, reader);
    // This check has to follow the maker, which does all the reading. On a problem the finished
    // tween is dropped and the text reads, for example, "FadeTo: argument 2 is missing: a number
    // is needed".
    if (std::string why = reader.problem(); !why.empty()) return {nullptr, std::string(className) + ": " + why};
    return {std::move(action), {}};
}

}  // namespace kova
