/*
 * Combines tweens into one engine action and writes their end states to a node. Spawn and Sequence
 * drop empty entries when constructed, so the helpers that walk the list can call each tween
 * without a null test. The two paths are separate: engineAction builds a new engine action from
 * the children's on each call, while changeValue passes the node through the children in list
 * order.
 */
#include "api/animation/TweenCombined.h"

#include "engine/scene/Action.h"

namespace kova {
namespace {

std::vector<TweenPtr> withoutEmpty(std::vector<TweenPtr> actions) {
    std::erase(actions, nullptr);
    return actions;
}

std::vector<engine::ActionPtr> engineActions(const std::vector<TweenPtr>& actions) {
    std::vector<engine::ActionPtr> out;
    out.reserve(actions.size());
    for (const auto& a : actions) out.push_back(a->engineAction());
    return out;
}

void changeValues(const std::vector<TweenPtr>& actions, Node& node) {
    for (const auto& a : actions) a->changeValue(node);
}

}  // namespace

Spawn::Spawn(std::vector<TweenPtr> actions) : actions_(withoutEmpty(std::move(actions))) {}

std::unique_ptr<engine::Action> Spawn::engineAction() const {
    return std::make_unique<engine::Spawn>(engineActions(actions_));
}

void Spawn::changeValue(Node& node) const { changeValues(actions_, node); }

Sequence::Sequence(std::vector<TweenPtr> actions) : actions_(withoutEmpty(std::move(actions))) {}

std::unique_ptr<engine::Action> Sequence::engineAction() const {
    return std::make_unique<engine::Sequence>(engineActions(actions_));
}

void Sequence::changeValue(Node& node) const { changeValues(actions_, node); }

std::unique_ptr<engine::Action> Forever::engineAction() const {
    // Forever does not filter its inner action when constructed, so an empty one is caught here
    // and gives a null engine action.
    if (!action_) return nullptr;
    return std::make_unique<engine::RepeatForever>(action_->engineAction());
}

}  // namespace kova
