/*
 * Builds and combines matrices stored by column: the element at a row and column is m[column * 4 +
 * row], which puts the 2D shift in m[12] and m[13].
 */
#include "engine/gfx/Mat4.h"

#include <cmath>
#include <numbers>

namespace engine {

Mat4 Mat4::translation(float x, float y) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    return r;
}

Mat4 Mat4::scaling(float sx, float sy) {
    Mat4 r;
    r.m[0] = sx;
    r.m[5] = sy;
    return r;
}

Mat4 Mat4::rotationCW(float degrees) {
    // Negated because positive angles turn counter-clockwise with y up: 90 degrees takes (1, 0) to
    // (0, -1).
    float rad = -degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    Mat4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::ortho(float left, float right, float bottom, float top) {
    Mat4 r;
    // Maps left to -1 and right to 1: for 0 to 800 the factor is 0.0025 and the shift -1. Equal
    // bounds would divide by zero.
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -1.0f;
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    return r;
}

Mat4 Mat4::affine(Vec2 position, float rotationDegrees, float sx, float sy, Vec2 pivot) {
    float rad = -rotationDegrees * std::numbers::pi_v<float> / 180.0f;
    float c = rotationDegrees == 0 ? 1.0f : std::cos(rad);
    float s = rotationDegrees == 0 ? 0.0f : std::sin(rad);
    Mat4 r;
    r.m[0] = c * sx;
    r.m[1] = s * sx;
    r.m[4] = -s * sy;
    r.m[5] = c * sy;
    // Chosen so that the pivot lands on position: with position x 100, scale 2, pivot x 10 and no
    // rotation, the shift is 80, and 10 * 2 + 80 = 100.
    r.m[12] = position.x - (r.m[0] * pivot.x + r.m[4] * pivot.y);
    r.m[13] = position.y - (r.m[1] * pivot.x + r.m[5] * pivot.y);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            // The right-hand matrix applies to a point first, so a parent's transform goes on the
            // left.
            for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = v;
        }
    return r;
}

Mat4 Mat4::inverseAffine() const {
    float a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13];
    float det = a * d - b * c;
    Mat4 r;
    if (det == 0) {
        // Clears the identity's ones as well, so apply sends every point to (0, 0).
        for (float& v : r.m) v = 0;
        return r;
    }
    float inv = 1.0f / det;
    r.m[0] = d * inv;
    r.m[1] = -b * inv;
    r.m[4] = -c * inv;
    r.m[5] = a * inv;
    // Undoes the shift through the inverted part, so it needs the four values above: scale 2 with
    // shift 10 gives 0.5 and -5.
    r.m[12] = -(r.m[0] * tx + r.m[4] * ty);
    r.m[13] = -(r.m[1] * tx + r.m[5] * ty);
    return r;
}

}  // namespace engine
