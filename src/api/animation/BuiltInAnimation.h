#pragma once
// The named animations of scripts (`fs_animation`): what the command "애니메이션" starts on a node
// by its argument 타입. Each reads its own arguments from the machine as those of "애니메이션"
// ("애니메이션.시간", its project default, else the animation's default), starts and returns at once.
// Ten run a tween, wrapped in the easing that 가속 names (EaseNames.h); the tremble ("떨림",
// Tremble.h) and the sprite frames ("스프라이트", SpriteFrames.h) run a timer instead, which goes on
// only while the caller keeps the node's onAnim set.
//
// A start that cannot be made (a 위치 of "이동" or "점프" that is not numbers, a 횟수 below 1 for the
// shakes, a number argument that is not a number, the sprite frames on a node that is no Sprite)
// throws vm::ScriptError before anything runs: the failure is the calling command's, which the
// handler's try/catch prints.
#include <span>
#include <string_view>

namespace vm {
class Machine;
}

namespace kova {

class Node;

inline constexpr std::string_view kAnimationCommand = "애니메이션";

using AnimationStart = void (*)(vm::Machine& machine, Node& node);

struct NamedAnimation {
    std::string_view name;
    // The arguments the authoring tool suggests for the animation; the player never reads it.
    std::string_view argumentTemplate;
    AnimationStart start;
};

// The twelve in table order.
std::span<const NamedAnimation> fs_animation();
// The entry under the name; null for any other name, which starts nothing.
const NamedAnimation* findAnimation(std::string_view name);

}  // namespace kova
