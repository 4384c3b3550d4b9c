/*
 * Names a finished touch by testing its measurements in order of priority: pinch, swipe along the
 * longer axis, long hold, tap. The two helpers reduce a table of touches to a centre and a squared
 * distance.
 */
#include "api/input/Gesture.h"

#include <cmath>

namespace kova {

std::optional<std::string> classifyGesture(const GestureMeasure& m) {
    const double ax = std::abs(m.dx), ay = std::abs(m.dy);
    // Tested before the swipes, so a spread of 120 is "확대" even if the centre moved 50.
    if (m.dd && std::abs(*m.dd) > gesture::kPinch) return *m.dd < 0 ? "축소" : "확대";
    if (ax > ay && ax >= gesture::kSwipe) return m.dx < 0 ? "왼쪽" : "오른쪽";
    // Equal travel counts as vertical, and y runs upward: dx 40 with dy -40 is "아래쪽".
    if (ax <= ay && ay >= gesture::kSwipe) return m.dy < 0 ? "아래쪽" : "위쪽";
    if (m.elapsed > gesture::kLong) return "롱터치";
    if (m.touches == 1) return std::nullopt;
    return "터치";
}

TouchCentre touchesCenter(const TouchTable& touches) {
    TouchCentre c;
    if (touches.empty()) return c;
    for (const auto& [id, t] : touches) {
        c.x += t.x;
        c.y += t.y;
    }
    c.x /= static_cast<double>(touches.size());
    c.y /= static_cast<double>(touches.size());
    return c;
}

double touchDistanceSquare(const TouchTable& touches) {
    // No real squared distance is negative, so -1 cannot be mistaken for one.
    if (touches.size() != 2) return -1;
    const engine::Touch& a = touches.begin()->second;
    const engine::Touch& b = std::next(touches.begin())->second;
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace kova
