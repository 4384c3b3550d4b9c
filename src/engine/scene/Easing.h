#pragma once
// Easing curves: map the elapsed fraction t (0..1) to the fraction of the change shown.
#include "engine/scene/Action.h"

namespace engine {

enum class Ease {
    SineIn, SineOut, SineInOut,
    BounceIn, BounceOut, BounceInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    // Power curves with a rate: t^rate, t^(1/rate), and the two halves of t^rate.
    In, Out, InOut,
};

// Overshoot of the back curves and period of the elastic ones.
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kElasticPeriod = 0.3f;

float easeValue(Ease curve, float t, float rate = 1.0f);

// Runs the inner action with its time passed through the curve.
class EaseAction : public Action {
public:
    EaseAction(Ease curve, ActionPtr inner, float rate = 1.0f);
    void start(Node& target) override;
    void update(float t) override;
    void stop() override;

private:
    Ease curve_;
    ActionPtr inner_;
    float rate_;
};

}  // namespace engine
