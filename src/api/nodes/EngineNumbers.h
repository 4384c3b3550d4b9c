#pragma once
// Logical fields are doubles as scripts and saves give them; the engine takes bytes and ints. These
// conversions are defined for every double: out-of-range values are clamped and NaN gives 0.
#include <cstdint>
#include <limits>

namespace kova {

// A colour component or an opacity, 0 to 255; fractions are cut off.
inline std::uint8_t engineByte(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

// A z order or a count; fractions are cut off toward 0.
inline int engineInt(double v) {
    if (v != v) return 0;
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

}  // namespace kova
