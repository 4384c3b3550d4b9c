#pragma once
// Actions made of other actions: together, one after another, for ever.
#include <vector>

#include "api/animation/TweenAction.h"

namespace kova {

// All the tweens at once; the end states are written in the order given, so relative ones add up and
// for a field that several set the last in the list wins, whenever its tween ends.
class Spawn final : public TweenAction {
public:
    explicit Spawn(std::vector<TweenPtr> actions);
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    std::vector<TweenPtr> actions_;
};

// The tweens one after another; end states as for Spawn.
class Sequence final : public TweenAction {
public:
    explicit Sequence(std::vector<TweenPtr> actions);
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    std::vector<TweenPtr> actions_;
};

// Repeats the tween without end; writes no end state, not even the inner action's.
class Forever final : public TweenAction {
public:
    explicit Forever(TweenPtr action) : action_(std::move(action)) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node&) const override {}

private:
    TweenPtr action_;
};

}  // namespace kova
