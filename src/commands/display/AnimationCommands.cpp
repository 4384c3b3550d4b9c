// Animation commands: "애니메이션" starts a named animation on one node or on every node that is not
// the engine's, "애니메이션중지" stops whatever animates a node, "사용자애니메이션" plays the tracks of
// a keyframe animation on the nodes the call names and hands every other argument to it.
//
// Both walks are in a fixed order: the nodes in the display registry's order, the arguments of
// "사용자애니메이션" by name, so two runs of a script do the same thing.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/Api.h"
#include "api/SystemIds.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/BuiltInAnimation.h"
#include "api/nodes/Node.h"
#include "commands/Args.h"
#include "commands/CommandContext.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

constexpr std::string_view kCustom = "사용자애니메이션";
constexpr std::string_view kNodePrefix = "노드";

void startAnimation(const kova::NamedAnimation& animation, vm::Machine& vm, kova::Node& node) {
    animation.start(vm, node);
    node.onAnim = true;
}

void animate(CommandContext& ctx, vm::Machine& vm) {
    const Args a(vm, "애니메이션");
    const std::string id = a.text("아이디");
    const kova::NamedAnimation* animation = kova::findAnimation(a.text("타입"));
    if (!animation) return;
    if (!id.empty()) {
        if (auto node = ctx.api.FindNode(id)) startAnimation(*animation, vm, *node);
        return;
    }
    for (const auto& node : ctx.api._regist_.Display.values())
        if (!kova::isSystemId(node->id) && !node->isDestroyed) startAnimation(*animation, vm, *node);
}

void stopAnimation(CommandContext& ctx, vm::Machine& vm) {
    auto node = ctx.api.FindNode(Args(vm, "애니메이션중지").text("아이디"));
    if (!node) return;
    node->StopAction();
    ctx.api.animMgr().stop(*node);
}

// A whole number for the keyframe player; a value out of its range counts as the fallback.
std::optional<int> frameNumber(std::optional<double> v) {
    if (!v || !std::isfinite(*v) || std::abs(*v) > 1e9) return std::nullopt;
    return static_cast<int>(std::floor(*v));
}

// The call's arguments from the raw store, by name, without the 노드 arguments.
std::vector<std::pair<std::string, vm::Value>> customArguments(const vm::Machine& vm) {
    const std::string prefix = std::string(kCustom) + ".";
    const std::string nodes = prefix + std::string(kNodePrefix);
    std::vector<std::pair<std::string, vm::Value>> pairs;
    vm.vars().forEach([&](const std::string& name, const vm::Value& value) {
        if (name.starts_with(prefix) && !name.starts_with(nodes)) pairs.emplace_back(name.substr(prefix.size()), value);
    });
    std::sort(pairs.begin(), pairs.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    return pairs;
}

void customAnimation(CommandContext& ctx, vm::Machine& vm) {
    const Args a(vm, std::string(kCustom));
    const std::string name = a.text("이름");
    const double frameSeconds = a.numberOr("프레임시간", "0.1", 0.1);
    const int start = frameNumber(a.numberOr("시작", "0", 0)).value_or(0);
    const std::optional<int> end = frameNumber(a.optionalNumber("끝"));
    std::optional<int> passes = frameNumber(a.numberOr("반복", "1", 1));
    if (passes == 0) passes.reset();

    kova::AnimMgr& anims = ctx.api.animMgr();
    if (!anims.isAnim(name)) return;
    const auto pairs = customArguments(vm);
    std::string argumentText;
    for (const auto& [key, value] : pairs) argumentText += key + "=" + value.toText() + "&";

    const int tracks = anims.numNode(name);
    for (int i = 1; i <= tracks; ++i) {
        const std::string nodeId = a.text(std::string(kNodePrefix) + std::to_string(i));
        auto node = ctx.api.FindNode(nodeId);
        for (const auto& [key, value] : pairs) anims.registArgument(nodeId, key, value);
        if (node) anims.run(name, i - 1, start, end, frameSeconds, passes, node, argumentText);
    }
}

}  // namespace

void registerAnimationCommands(vm::HandlerRegistry& handlers, CommandContext& ctx) {
    handlers.set("HBX_ANIMATION", [&ctx](vm::Machine& m) { animate(ctx, m); });
    handlers.set("HBX_ANIMATIONSTOP", [&ctx](vm::Machine& m) { stopAnimation(ctx, m); });
    handlers.set("HBX_CUSTOMANIMATION", [&ctx](vm::Machine& m) { customAnimation(ctx, m); });
}

}  // namespace commands
