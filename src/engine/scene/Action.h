#pragma once
// Timed changes of a node. A running action is owned by its node; update(t) takes the fraction t of
// the duration (easing may take it below 0 or above 1). Each action object runs once.
#include <functional>
#include <memory>
#include <vector>

#include "engine/gfx/Geometry.h"

namespace engine {

class Node;

class Action {
public:
    explicit Action(float duration) : duration_(duration < 0 ? 0 : duration) {}
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    // Records the target's start state.
    virtual void start(Node& target);
    virtual void update(float t) = 0;
    // Overrides call Action::stop first; actions that hold others stop them too.
    virtual void stop() { stopped_ = true; }
    // Top-level stepping by the node's owner.
    virtual void step(float dt);
    virtual bool isDone() const { return started_ && elapsed_ >= duration_; }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

protected:
    Node* target_ = nullptr;
    float duration_;
    float elapsed_ = 0;
    bool started_ = false;
    bool firstTick_ = true;
    bool stopped_ = false;  // set by stop(): a step cut short does nothing more

private:
    bool cancelled_ = false;
};

using ActionPtr = std::unique_ptr<Action>;

// Position changes add to moves made by other actions meanwhile, so two moves on one node sum up.
class MoveBy : public Action {
public:
    MoveBy(float duration, Vec2 delta) : Action(duration), delta_(delta) {}
    void start(Node& target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    MoveTo(float duration, Vec2 to) : MoveBy(duration, {}), to_(to) {}
    void start(Node& target) override;

private:
    Vec2 to_;
};

// Hops of the given height while moving; the position changes stack as for MoveBy.
class JumpTo : public Action {
public:
    JumpTo(float duration, Vec2 to, float height, int jumps)
        : Action(duration), to_(to), height_(height), jumps_(jumps) {}
    void start(Node& target) override;
    void update(float t) override;

private:
    Vec2 to_, delta_, start_, previous_;
    float height_;
    int jumps_;
};

// Turns from the current angle straight to the target and ends exactly on it: whole turns count, so
// "to 720" from 0 turns twice, and 350 to 10 turns back 340 degrees.
class RotateTo : public Action {
public:
    RotateTo(float duration, float degrees) : Action(duration), to_(degrees) {}
    void start(Node& target) override;
    void update(float t) override;

private:
    float to_, from_ = 0, diff_ = 0;
};

class FadeTo : public Action {
public:
    FadeTo(float duration, uint8_t opacity) : Action(duration), to_(opacity) {}
    void start(Node& target) override;
    void update(float t) override;

private:
    uint8_t to_, from_ = 0;
};

class ScaleTo : public Action {
public:
    ScaleTo(float duration, float sx, float sy) : Action(duration), endX_(sx), endY_(sy) {}
    void start(Node& target) override;
    void update(float t) override;

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Ends at the start scale times the factors.
class ScaleBy : public ScaleTo {
public:
    ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy) {}
    void start(Node& target) override;
};

class TintTo : public Action {
public:
    TintTo(float duration, Color3B to) : Action(duration), to_(to) {}
    void start(Node& target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

class DelayTime : public Action {
public:
    explicit DelayTime(float duration) : Action(duration) {}
    void update(float) override {}
};

// Hides and shows the node count times; ends with the visibility it had.
class Blink : public Action {
public:
    Blink(float duration, int count) : Action(duration), count_(count) {}
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    int count_;
    bool wasVisible_ = true;
};

// Calls the function once, when its moment is reached.
class CallFunc : public Action {
public:
    explicit CallFunc(std::function<void()> fn) : Action(0), fn_(std::move(fn)) {}
    void update(float t) override;

private:
    std::function<void()> fn_;
    bool called_ = false;
};

// All actions at once; lasts as long as the longest.
class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> actions);
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<ActionPtr> actions_;
};

// The actions one after another; each starts when it is reached, from the state left before it.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> actions);
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<ActionPtr> actions_;
    std::vector<float> ends_;
    std::vector<bool> begun_;
    int current_ = -1;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr inner);
    void start(Node& target) override;
    void update(float) override {}
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    ActionPtr inner_;
};

// Builds a Spawn or Sequence from a list of actions written in place.
template <class Combined, class... A>
ActionPtr make(std::unique_ptr<A>... actions) {
    std::vector<ActionPtr> list;
    (list.push_back(std::move(actions)), ...);
    return std::make_unique<Combined>(std::move(list));
}

}  // namespace engine
