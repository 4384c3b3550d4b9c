#pragma once
// The easing names of scripts (`fs_ease`): each wraps an action in one of the twelve named easing
// actions. Any other name, the empty text included, names no easing: the action stays linear.
#include <span>
#include <string_view>

#include "api/animation/TweenAction.h"

namespace kova {

using EaseWrapper = TweenPtr (*)(TweenPtr action);

struct EaseName {
    std::string_view name;
    EaseWrapper wrap;
};

// The twelve names in table order: sine, bounce, back, elastic, each in, out and in-out.
std::span<const EaseName> fs_ease();
// The wrapper under the name; null for any other name.
EaseWrapper findEase(std::string_view name);
// The action in the easing of that name, or the action itself for any other name.
TweenPtr withEase(std::string_view name, TweenPtr action);

}  // namespace kova
