/*
 * Changes nodes over time: step turns the elapsed time into a fraction, and update writes the
 * node's property for that fraction. start must run first, as it records the target and the state
 * to move from. Spawn and Sequence call update on their children directly, so the children's own
 * clocks stand still; RepeatForever steps its inner action instead, because it needs that clock to
 * know when a round ends.
 */
#include "engine/scene/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Clamped because easing can overshoot: from 200 to 250 at t = 1.2 gives 260, which is stored as
// 255 instead of wrapping to 4.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = a + (static_cast<float>(b) - a) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void Action::start(Node& target) {
    target_ = &target;
    elapsed_ = 0;
    started_ = true;
    firstTick_ = true;
    stopped_ = false;
}

void Action::step(float dt) {
    // The first step only starts the clock, so a freshly run action shows its start state.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // Frame times summed in floats fall a hair short of whole durations.
    if (elapsed_ < duration_ && elapsed_ + 1e-5f >= duration_) elapsed_ = duration_;
    // 0.5 elapsed of a duration of 2 gives t = 0.25. An action without duration gets t = 1 on its
    // very first step.
    float t = duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
    if (duration_ <= 0) elapsed_ = 0;
    update(t);
}

void MoveBy::start(Node& target) {
    Action::start(target);
    start_ = previous_ = target.position();
}

void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 now = target_->position();
    // The difference is what others moved the node since the last update. Moving from 0 by 100, t
    // = 0.5 gives 50; if another action then pushes the node to 60, start_ becomes 10 and the move
    // ends at 110.
    start_ += now - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

void MoveTo::start(Node& target) {
    MoveBy::start(target);
    // The distance is fixed here, so moves by other actions meanwhile shift the end point away
    // from to_.
    delta_ = to_ - target.position();
}

void JumpTo::start(Node& target) {
    Action::start(target);
    start_ = previous_ = target.position();
    delta_ = to_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    // The progress within the current hop. The parabola below peaks at height_ when frac is 0.5:
    // with two jumps that is t = 0.25 and 0.75. At t = 1 frac is 0, so the node lands.
    float frac = jumps_ > 0 ? std::fmod(t * jumps_, 1.0f) : 0.0f;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    Vec2 now = target_->position();
    start_ += now - previous_;
    Vec2 p = start_ + Vec2{delta_.x * t, y};
    target_->setPosition(p);
    previous_ = p;
}

void RotateTo::start(Node& target) {
    Action::start(target);
    from_ = target.rotation();
    diff_ = to_ - from_;
}

void RotateTo::update(float t) {
    // The end value is set directly, since the sum in floats could miss it slightly.
    if (target_) target_->setRotation(t == 1 ? to_ : from_ + diff_ * t);
}

void FadeTo::start(Node& target) {
    Action::start(target);
    from_ = target.opacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

void ScaleTo::start(Node& target) {
    Action::start(target);
    startX_ = target.scaleX();
    startY_ = target.scaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

void ScaleBy::start(Node& target) {
    ScaleTo::start(target);
    // Replaces the deltas of ScaleTo::start, which took the factors for final scales. Start scale
    // 2 and factor 3 give 2 * 3 - 2 = 4, ending at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

void TintTo::start(Node& target) {
    Action::start(target);
    from_ = target.color();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

void Blink::start(Node& target) {
    Action::start(target);
    wasVisible_ = target.isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1 || count_ <= 0) {
        target_->setVisible(wasVisible_);
        return;
    }
    float slice = 1.0f / count_;
    // Each slice is hidden in its first half and shown in its second: with count 2 the node is
    // hidden up to t = 0.25 and shown until 0.5.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    Action::stop();
    // Stopping in a hidden half would otherwise leave the node invisible.
    if (target_) target_->setVisible(wasVisible_);
}

void CallFunc::update(float t) {
    if (t >= 1 && !called_ && fn_) {
        // Set before the call, so an update made from inside the function cannot run it again.
        called_ = true;
        fn_();
    }
}

Spawn::Spawn(std::vector<ActionPtr> actions) : Action(0), actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
    for (auto& a : actions_) duration_ = std::max(duration_, a->duration());
}

void Spawn::start(Node& target) {
    Action::start(target);
    for (auto& a : actions_) a->start(target);
}

void Spawn::update(float t) {
    for (auto& a : actions_) {
        if (stopped_) return;  // an action stopped its node's actions
        float d = a->duration();
        // Rescales to the child's own duration: in a spawn of 4, a child of 1 is at 0.5 when t is
        // 0.125.
        float local = d > 0 ? t * duration_ / d : 1.0f;
        // A shorter action waits at its end while the longest goes on.
        if (d < duration_ && local > 1) local = 1;
        a->update(local);
    }
}

void Spawn::stop() {
    Action::stop();
    for (auto& a : actions_) a->stop();
}

Sequence::Sequence(std::vector<ActionPtr> actions) : Action(0), actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
    for (auto& a : actions_) {
        duration_ += a->duration();
        // Running end times: durations 1, 2 and 0.5 give 1, 3 and 3.5.
        ends_.push_back(duration_);
    }
    begun_.assign(actions_.size(), false);
}

void Sequence::start(Node& target) {
    Action::start(target);
    begun_.assign(actions_.size(), false);
    current_ = -1;
}

void Sequence::update(float t) {
    if (actions_.empty() || !target_ || stopped_) return;
    const int n = static_cast<int>(actions_.size());
    float at = t * duration_;
    int found = 0;
    while (found < n - 1 && at >= ends_[found]) ++found;
    // Rounding may leave at just short of the last end; at t = 1 the last action must still be
    // reached.
    if (t >= 1) found = n - 1;
    // Going forward: finish every action passed over, each started from the state before it.
    for (int i = std::max(current_, 0); i < found; ++i) {
        if (!begun_[i]) {
            actions_[i]->start(*target_);
            begun_[i] = true;
        }
        actions_[i]->update(1);
        if (stopped_) return;  // the action stopped its node's actions
    }
    // Going back (an overshooting curve): wind the later actions back to their start.
    for (int i = current_; i > found; --i)
        if (begun_[i]) actions_[i]->update(0);
    current_ = found;
    if (!begun_[found]) {
        actions_[found]->start(*target_);
        begun_[found] = true;
    }
    float begin = found > 0 ? ends_[found - 1] : 0.0f;
    float d = actions_[found]->duration();
    // With the ends 1, 3 and 3.5, at = 1.5 falls in the second action: (1.5 - 1) / 2 = 0.25. The
    // clamps below let only the first action go under 0 and only the last go over 1.
    float local = d > 0 ? (at - begin) / d : 1.0f;
    if (found < n - 1 && local > 1) local = 1;
    if (found > 0 && local < 0) local = 0;
    actions_[found]->update(local);
}

void Sequence::stop() {
    Action::stop();
    for (size_t i = 0; i < actions_.size(); ++i)
        if (begun_[i]) actions_[i]->stop();
}

RepeatForever::RepeatForever(ActionPtr inner) : Action(inner ? inner->duration() : 0), inner_(std::move(inner)) {}

void RepeatForever::start(Node& target) {
    Action::start(target);
    if (inner_) inner_->start(target);
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_ || stopped_) return;
    inner_->step(dt);
    // A callback run by the step may have stopped this action, which must then not restart. An
    // inner action without duration is not restarted.
    if (!stopped_ && inner_->isDone() && inner_->duration() > 0) {
        float extra = inner_->elapsed() - inner_->duration();
        inner_->stop();
        inner_->start(*target_);
        // The first step after a start ignores its dt, so it is spent on 0 and the leftover counts
        // in full: a round of 1 that reached 1.2 resumes at 0.2.
        inner_->step(0);
        inner_->step(extra);
    }
}

void RepeatForever::stop() {
    Action::stop();
    if (inner_) inner_->stop();
}

}  // namespace engine
