/*
 * Turns an action's elapsed fraction into an eased one. EaseAction takes its duration from the
 * inner action, forwards start and stop to it, and on update hands it easeValue's result instead
 * of t. The back and elastic curves leave the range 0 to 1 on the way, so the inner action, which
 * may itself be an EaseAction, has to accept such values.
 */
#include "engine/scene/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness meet at height 1: at t = 1 / 2.75 the first gives 1 and the
// second 0.25 + 0.75.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1 - bounceOut(1 - t); }

float backIn(float t, float s) { return t * t * ((s + 1) * t - s); }

float backOut(float t, float s) {
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

float elasticIn(float t) {
    // The ends are returned exactly, since the formula gives about -0.0005 at t = 0.
    if (t == 0 || t == 1) return t;
    float s = kElasticPeriod / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / kElasticPeriod);
}

float elasticOut(float t) {
    if (t == 0 || t == 1) return t;
    float s = kElasticPeriod / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / kElasticPeriod) + 1;
}

float elasticInOut(float t) {
    if (t == 0 || t == 1) return t;
    float s = kElasticPeriod / 4;
    t = t * 2 - 1;
    float wave = std::sin((t - s) * 2 * kPi / kElasticPeriod);
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * wave;
    return std::pow(2.0f, -10 * t) * wave * 0.5f + 1;
}

}  // namespace

float easeValue(Ease curve, float t, float rate) {
    switch (curve) {
    case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::BounceIn: return bounceIn(t);
    case Ease::BounceOut: return bounceOut(t);
    case Ease::BounceInOut: return t < 0.5f ? bounceIn(t * 2) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f;
    case Ease::BackIn: return backIn(t, kBackOvershoot);
    case Ease::BackOut: return backOut(t, kBackOvershoot);
    case Ease::BackInOut: {
        // Each half is drawn at half height, so the overshoot grows to about 2.59 to keep the dip
        // near a tenth of the whole change.
        float s = kBackOvershoot * 1.525f;
        t *= 2;
        if (t < 1) return backIn(t, s) / 2;
        return backOut(t - 1, s) / 2 + 0.5f;
    }
    case Ease::ElasticIn: return elasticIn(t);
    case Ease::ElasticOut: return elasticOut(t);
    case Ease::ElasticInOut: return elasticInOut(t);
    case Ease::In:
    case Ease::Out:
    case Ease::InOut:
        // An overshooting outer curve can hand in t outside 0..1, where a power has no real value.
        if (!(t > 0)) return std::min(t, 0.0f);
        // Overshoot passes on unchanged; InOut would otherwise raise a negative base, such as 2 -
        // 2 * 1.1 = -0.2.
        if (t >= 1) return t;
        if (curve == Ease::In) return std::pow(t, rate);
        if (curve == Ease::Out) return std::pow(t, 1 / rate);
        if (t < 0.5f) return 0.5f * std::pow(2 * t, rate);
        return 1 - 0.5f * std::pow(2 - 2 * t, rate);
    }
    return t;
}

// The base is built before inner_, so the duration is read before the pointer is moved; a null
// inner gives duration 0.
EaseAction::EaseAction(Ease curve, ActionPtr inner, float rate)
    : Action(inner ? inner->duration() : 0), curve_(curve), inner_(std::move(inner)), rate_(rate) {}

void EaseAction::start(Node& target) {
    Action::start(target);
    if (inner_) inner_->start(target);
}

void EaseAction::update(float t) {
    if (inner_) inner_->update(easeValue(curve_, t, rate_));
}

void EaseAction::stop() {
    Action::stop();
    if (inner_) inner_->stop();
}

}  // namespace engine
