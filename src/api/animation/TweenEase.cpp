/*
 * Easing bends the pace and not the target, so the engine action is wrapped while the end state
 * passes straight through.
 */
#include "api/animation/TweenEase.h"

namespace kova {

std::unique_ptr<engine::Action> EaseTween::engineAction() const {
    return std::make_unique<engine::EaseAction>(curve_, action_ ? action_->engineAction() : nullptr,
                                                static_cast<float>(rate_));
}

void EaseTween::changeValue(Node& node) const {
    if (action_) action_->changeValue(node);
}

}  // namespace kova
