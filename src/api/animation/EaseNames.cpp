/*
 * Maps easing names to functions that wrap an action; withEase looks the name up through findEase
 * and applies what it finds.
 */
#include "api/animation/EaseNames.h"

#include <array>
#include <memory>

#include "api/animation/TweenEase.h"

namespace kova {
namespace {

// Each instantiation has the same signature, so different easing classes fit one table of plain
// function pointers.
template <class Ease>
TweenPtr wrap(TweenPtr action) {
    return std::make_shared<Ease>(std::move(action));
}

constexpr std::array<EaseName, 12> kEaseNames{{
    {"사인인", &wrap<EaseSineIn>},
    {"사인아웃", &wrap<EaseSineOut>},
    {"사인인아웃", &wrap<EaseSineInOut>},
    {"바운스인", &wrap<EaseBounceIn>},
    {"바운스아웃", &wrap<EaseBounceOut>},
    {"바운스인아웃", &wrap<EaseBounceInOut>},
    {"백인", &wrap<EaseBackIn>},
    {"백아웃", &wrap<EaseBackOut>},
    {"백인아웃", &wrap<EaseBackInOut>},
    {"엘라스틱인", &wrap<EaseElasticIn>},
    {"엘라스틱아웃", &wrap<EaseElasticOut>},
    {"엘라스틱인아웃", &wrap<EaseElasticInOut>},
}};

}  // namespace

std::span<const EaseName> fs_ease() { return kEaseNames; }

EaseWrapper findEase(std::string_view name) {
    for (const EaseName& e : kEaseNames)
        if (e.name == name) return e.wrap;
    return nullptr;
}

TweenPtr withEase(std::string_view name, TweenPtr action) {
    EaseWrapper wrap = findEase(name);
    // The action is moved from only when a wrapper exists, so the other branch still returns it
    // intact.
    return wrap ? wrap(std::move(action)) : action;
}

}  // namespace kova
