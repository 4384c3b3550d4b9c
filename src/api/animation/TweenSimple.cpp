/*
 * Turns each simple tween into an engine action and, separately, writes the value it ends on into
 * the node's own fields. Values stay doubles with y downward until they are narrowed to floats,
 * bytes or counts for the engine, whose y runs upward. changeValue writes the unconverted numbers.
 * MoveTo and JumpTo read the window's measures from the Api in their constructors, so a tween
 * already made does not follow later changes to them.
 */
#include "api/animation/TweenSimple.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "api/Api.h"
#include "api/nodes/EngineNumbers.h"
#include "api/nodes/Node.h"
#include "engine/scene/Action.h"

namespace kova {
namespace {

// As Node's setters hand colour and opacity to the engine.
uint8_t byteOf(double v) { return engineByte(v); }

// The clamp brings the count within the range of a 32-bit int before it is converted: 5e12 becomes
// 1e9.
int countOf(double v) { return engineInt(std::clamp(v, -1e9, 1e9)); }

float secondsOf(double v) { return static_cast<float>(v); }

}  // namespace

std::unique_ptr<engine::Action> MoveBy::engineAction() const {
    // The sign of dy turns over for the engine: 20 pixels down is -20 there.
    return std::make_unique<engine::MoveBy>(secondsOf(seconds_), engine::Vec2{float(dx_), float(-dy_)});
}

void MoveBy::changeValue(Node& node) const {
    // The end is counted from the position at the time of this call, not from when the tween was
    // made.
    auto [x, y] = node.position();
    node._x = x + dx_;
    node._y = y + dy_;
}

MoveTo::MoveTo(const Api& api, double seconds, double x, double y, const Node* parent)
    : seconds_(seconds), x_(x), y_(y) {
    const double c = api.contentScaleFactor();
    // These defaults describe the window with its top-left corner as the anchor, so both anchor
    // terms below come to zero.
    double pw = api.WIN_WIDTH, ph = api.WIN_HEIGHT, ax = 0, ay = 1;
    if (parent) {
        std::tie(pw, ph) = parent->contentSize();
        std::tie(ax, ay) = parent->anchor();
    }
    engineX_ = x / c + pw * ax;
    // With a parent 200 high, anchor y 0.5, scale factor 1 and y = 30, this gives 200 - 30 - 100 =
    // 70, which is 30 below the anchor at 100. Without a parent, a window 720 high and y = 100
    // give 620.
    engineY_ = ph - y / c - ph * (1 - ay);
}

std::unique_ptr<engine::Action> MoveTo::engineAction() const {
    return std::make_unique<engine::MoveTo>(secondsOf(seconds_), engine::Vec2{float(engineX_), float(engineY_)});
}

void MoveTo::changeValue(Node& node) const {
    node._x = x_;
    node._y = y_;
}

std::unique_ptr<engine::Action> RotateTo::engineAction() const {
    return std::make_unique<engine::RotateTo>(secondsOf(seconds_), float(degrees_));
}

void RotateTo::changeValue(Node& node) const { node.rotate = degrees_; }

std::unique_ptr<engine::Action> FadeTo::engineAction() const {
    return std::make_unique<engine::FadeTo>(secondsOf(seconds_), byteOf(opacity_));
}

void FadeTo::changeValue(Node& node) const { node.opacity = opacity_; }

std::unique_ptr<engine::Action> ScaleTo::engineAction() const {
    return std::make_unique<engine::ScaleTo>(secondsOf(seconds_), float(sx_), float(sy_));
}

void ScaleTo::changeValue(Node& node) const {
    node.scaleX = sx_;
    node.scaleY = sy_;
}

std::unique_ptr<engine::Action> ScaleBy::engineAction() const {
    return std::make_unique<engine::ScaleBy>(secondsOf(seconds_), float(fx_), float(fy_));
}

void ScaleBy::changeValue(Node& node) const {
    // The current scale is multiplied, so a node at 2 with a factor of 1.5 ends at 3.
    auto [sx, sy] = node.scale();
    node.scaleX = sx * fx_;
    node.scaleY = sy * fy_;
}

std::unique_ptr<engine::Action> TintTo::engineAction() const {
    return std::make_unique<engine::TintTo>(secondsOf(seconds_),
                                            engine::Color3B{byteOf(rgb_[0]), byteOf(rgb_[1]), byteOf(rgb_[2])});
}

// The node keeps the components as doubles; the reduction to bytes is made for the engine's copy
// alone.
void TintTo::changeValue(Node& node) const { node.color = rgb_; }

std::unique_ptr<engine::Action> DelayTime::engineAction() const {
    return std::make_unique<engine::DelayTime>(secondsOf(seconds_));
}

JumpTo::JumpTo(const Api& api, double seconds, double x, double y, double height, double jumps)
    : seconds_(seconds), x_(x), y_(y), height_(height), jumps_(jumps), windowHeight_(api.WIN_HEIGHT) {}

std::unique_ptr<engine::Action> JumpTo::engineAction() const {
    // y is measured from the top of the window, so it is taken from the height: 720 - 100 = 620.
    return std::make_unique<engine::JumpTo>(secondsOf(seconds_), engine::Vec2{float(x_), float(windowHeight_ - y_)},
                                            float(height_), countOf(jumps_));
}

void JumpTo::changeValue(Node& node) const {
    node._x = x_;
    node._y = y_;
}

std::unique_ptr<engine::Action> Blink::engineAction() const {
    return std::make_unique<engine::Blink>(secondsOf(seconds_), countOf(count_));
}

}  // namespace kova
