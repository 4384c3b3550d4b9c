#pragma once
// The inner action on an easing curve of the engine: the twelve named curves (sine, bounce, back with
// overshoot 1.70158 and 1.70158 x 1.525 in-out, elastic with period 0.3) and the power curves with a
// rate (EaseIn t^rate, EaseOut t^(1/rate), EaseInOut the two halves). The end state is the inner's.
#include "api/animation/TweenAction.h"
#include "engine/scene/Easing.h"

namespace kova {

class EaseTween : public TweenAction {
public:
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

protected:
    EaseTween(engine::Ease curve, TweenPtr action, double rate) : curve_(curve), action_(std::move(action)), rate_(rate) {}

private:
    engine::Ease curve_;
    TweenPtr action_;
    double rate_;
};

template <engine::Ease Curve>
class NamedEase final : public EaseTween {
public:
    explicit NamedEase(TweenPtr action) : EaseTween(Curve, std::move(action), 1) {}
};

template <engine::Ease Curve>
class RateEase final : public EaseTween {
public:
    RateEase(TweenPtr action, double rate) : EaseTween(Curve, std::move(action), rate) {}
};

using EaseSineIn = NamedEase<engine::Ease::SineIn>;
using EaseSineOut = NamedEase<engine::Ease::SineOut>;
using EaseSineInOut = NamedEase<engine::Ease::SineInOut>;
using EaseBounceIn = NamedEase<engine::Ease::BounceIn>;
using EaseBounceOut = NamedEase<engine::Ease::BounceOut>;
using EaseBounceInOut = NamedEase<engine::Ease::BounceInOut>;
using EaseBackIn = NamedEase<engine::Ease::BackIn>;
using EaseBackOut = NamedEase<engine::Ease::BackOut>;
using EaseBackInOut = NamedEase<engine::Ease::BackInOut>;
using EaseElasticIn = NamedEase<engine::Ease::ElasticIn>;
using EaseElasticOut = NamedEase<engine::Ease::ElasticOut>;
using EaseElasticInOut = NamedEase<engine::Ease::ElasticInOut>;
using EaseIn = RateEase<engine::Ease::In>;
using EaseOut = RateEase<engine::Ease::Out>;
using EaseInOut = RateEase<engine::Ease::InOut>;

}  // namespace kova
