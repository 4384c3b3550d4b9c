#pragma once
// The table `Anim` of `kova`: every tween action class under its name, made from a list of arguments
// in the class's order (numbers, actions, and for MoveTo an optional parent node).
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/animation/TweenAction.h"

namespace kova {

class Api;

using AnimArg = std::variant<double, TweenPtr, const Node*>;

// The action, or no action and why not (an unknown name, a missing or extra argument, one of the
// wrong kind).
struct MadeAnim {
    TweenPtr action;
    std::string error;
};

// The class names in the table's order.
std::span<const std::string_view> animClassNames();
MadeAnim makeAnim(const Api& api, std::string_view className, const std::vector<AnimArg>& args);

}  // namespace kova
