#pragma once
// What a whole touch was, from the centre of its fingers at the start and at the first lift, the
// distance of two fingers then, the time it took and the largest number of fingers down at once.
#include <map>
#include <optional>
#include <string>

#include "engine/platform/InputEvents.h"

namespace kova {

namespace gesture {
inline constexpr double kPinch = 100;  // change of the two fingers' distance, in points
inline constexpr double kSwipe = 30;   // travel of the centre, in points
inline constexpr double kLong = 1;     // seconds held
}  // namespace gesture

struct GestureMeasure {
    double dx = 0, dy = 0;     // end centre minus start centre
    double elapsed = 0;        // seconds
    int touches = 0;           // the most fingers down at once
    std::optional<double> dd;  // change of the two fingers' distance; none unless two fingers both times
};

// The gesture name ("축소", "확대", "왼쪽", "오른쪽", "아래쪽", "위쪽", "롱터치", "터치"), or none for
// a tap of one finger.
std::optional<std::string> classifyGesture(const GestureMeasure& m);

// Touches down, by touch id.
using TouchTable = std::map<int, engine::Touch>;
struct TouchCentre {
    double x = 0, y = 0;
};
// The average location of the touches; (0, 0) for none.
TouchCentre touchesCenter(const TouchTable& touches);
// The squared distance of exactly two touches; -1 otherwise.
double touchDistanceSquare(const TouchTable& touches);

}  // namespace kova
