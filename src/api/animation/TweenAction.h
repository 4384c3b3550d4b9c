#pragma once
// A tween action: one timed change of a node, or a combination of actions. It holds only its
// arguments, so one action can run any number of times and on several nodes; each run builds a fresh
// engine tween. Running writes the end state into the node's stored fields at once, so the node (and
// a save taken meanwhile) reports where it will be while the screen catches up.
#include <memory>

namespace engine {
class Action;
}

namespace kova {

class Node;

class TweenAction {
public:
    virtual ~TweenAction() = default;

    // A new engine tween for the action.
    virtual std::unique_ptr<engine::Action> engineAction() const = 0;
    // Writes the end state into the node's stored fields (_x, _y, scaleX, scaleY, rotate, opacity,
    // color), drawing nothing.
    virtual void changeValue(Node& node) const = 0;
    // changeValue, then the node runs a fresh engine tween beside its others (and sets onAnim).
    void run(Node& node) const;
};

using TweenPtr = std::shared_ptr<TweenAction>;

}  // namespace kova
