#pragma once
// The shader programs that "필터", "필터삭제" and "전환" bind, found by these names through the
// search paths (the package keeps them in its source folder), and the "threshold" they are given.
// Every program takes the float "threshold": 0 draws the picture as it is, 1 the full effect (the
// transition: the destination picture alone).
#include <string_view>

namespace commands {

struct ProgramFiles {
    std::string_view vsh, fsh;
};

// Draws a node unfiltered; bound in place of a filter that is taken away.
inline constexpr ProgramFiles kNormalProgram{"filter/normal.vsh", "filter/normal.fsh"};
// Carries the node's picture (the screen capture) over into "u_disttex" under the rule picture
// "u_fadetex". The destination picture covers the part of the screen that the floats "distLeft",
// "distBottom", "distWidth" and "distHeight" give in fractions of the screen, y up.
inline constexpr ProgramFiles kTransitionProgram{"transition.vsh", "transition.fsh"};

// The timer's value as a program takes it: held to 0..1, NaN as 0, so that no program ever gets an
// infinite or undefined "threshold".
inline double shaderThreshold(double v) { return v >= 1 ? 1 : v > 0 ? v : 0; }

}  // namespace commands
