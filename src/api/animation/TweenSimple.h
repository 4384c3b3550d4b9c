#pragma once
// The actions that change one thing of a node. Durations are seconds; positions and distances are
// design pixels with y downward; opacity and colour components 0 to 255; angles in degrees.
#include <array>

#include "api/animation/TweenAction.h"

namespace kova {

class Api;

// Moves dy pixels down on screen; the stored position adds (dx, dy).
class MoveBy final : public TweenAction {
public:
    MoveBy(double seconds, double dx, double dy) : seconds_(seconds), dx_(dx), dy_(dy) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, dx_, dy_;
};

// The target is converted when the action is made, as setPosition converts a position: with a parent
// node, from the parent's anchor point across its content size; without one (or for the scene), as a
// window position from the top-left corner, whatever the moved node's real parent is.
class MoveTo final : public TweenAction {
public:
    MoveTo(const Api& api, double seconds, double x, double y, const Node* parent = nullptr);
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, x_, y_;
    double engineX_, engineY_;
};

class RotateTo final : public TweenAction {
public:
    RotateTo(double seconds, double degrees) : seconds_(seconds), degrees_(degrees) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, degrees_;
};

class FadeTo final : public TweenAction {
public:
    FadeTo(double seconds, double opacity) : seconds_(seconds), opacity_(opacity) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, opacity_;
};

class ScaleTo final : public TweenAction {
public:
    ScaleTo(double seconds, double sx, double sy) : seconds_(seconds), sx_(sx), sy_(sy) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, sx_, sy_;
};

// Ends at the node's scale when it starts times the factors.
class ScaleBy final : public TweenAction {
public:
    ScaleBy(double seconds, double fx, double fy) : seconds_(seconds), fx_(fx), fy_(fy) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, fx_, fy_;
};

class TintTo final : public TweenAction {
public:
    TintTo(double seconds, double r, double g, double b) : seconds_(seconds), rgb_{r, g, b} {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_;
    std::array<double, 3> rgb_;
};

class DelayTime final : public TweenAction {
public:
    explicit DelayTime(double seconds) : seconds_(seconds) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node&) const override {}

private:
    double seconds_;
};

// Hops of the given height to a window position (top-left origin, y downward), whatever the parent.
class JumpTo final : public TweenAction {
public:
    JumpTo(const Api& api, double seconds, double x, double y, double height, double jumps);
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node& node) const override;

private:
    double seconds_, x_, y_, height_, jumps_;
    double windowHeight_;
};

// Hides and shows the node count times; it ends with the visibility it had.
class Blink final : public TweenAction {
public:
    Blink(double seconds, double count) : seconds_(seconds), count_(count) {}
    std::unique_ptr<engine::Action> engineAction() const override;
    void changeValue(Node&) const override {}

private:
    double seconds_, count_;
};

}  // namespace kova
