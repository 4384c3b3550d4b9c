/*
 * Small structs passed by value, with exact, tolerance-free comparison where they define it.
 * Opacity is folded into a colour by premultiplied before it reaches a vertex.
 */
#pragma once
// Plain value types of the scene graph: points, sizes, rectangles and colours.
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // All four edges count as inside, so a point on the border shared by two touching rectangles
    // is in both.
    bool contains(Vec2 p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
    bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color4B&) const = default;
};

// Starts as transparent black, unlike the byte colours, which start white.
struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
};

// Vertex colour for premultiplied drawing: rgb scaled by the opacity.
inline Color4B premultiplied(Color3B c, uint8_t opacity) {
    // Adding 127 rounds to nearest: 101 at opacity 128 gives 13055 / 255 = 51, where plain
    // division gives 50. The product is computed as int, so it cannot overflow a byte.
    auto mul = [opacity](uint8_t v) { return static_cast<uint8_t>((v * opacity + 127) / 255); };
    return {mul(c.r), mul(c.g), mul(c.b), opacity};
}

}  // namespace engine
