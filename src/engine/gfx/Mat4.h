#pragma once
// Column-major 4x4 matrix, as OpenGL takes it; the scene graph uses only its 2D affine part.
#include "engine/gfx/Geometry.h"

namespace engine {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(float x, float y);
    static Mat4 scaling(float sx, float sy);
    // Clockwise rotation by the given degrees, as the scene graph's rotation turns.
    static Mat4 rotationCW(float degrees);
    static Mat4 ortho(float left, float right, float bottom, float top);
    // The transform of a node: move to position, rotate, scale, then shift by -pivot.
    static Mat4 affine(Vec2 position, float rotationDegrees, float sx, float sy, Vec2 pivot);

    Mat4 operator*(const Mat4& o) const;
    Vec2 apply(Vec2 p) const { return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]}; }
    // Inverse of the 2D affine part; a singular matrix (a zero scale) gives all zeros.
    Mat4 inverseAffine() const;
    bool isInvertibleAffine() const { return m[0] * m[5] - m[1] * m[4] != 0; }
};

}  // namespace engine
