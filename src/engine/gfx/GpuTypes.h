#pragma once
// GL object names and blend factors as the engine's interface hands them out, without GL's headers.
#include <cstdint>

namespace engine {

// The name of a GL object (texture, framebuffer, program); 0 is none.
using GpuId = std::uint32_t;
// A uniform's location in a program; -1 when it has none.
using UniformLocation = std::int32_t;

// Blend factors, with the numbers OpenGL ES 2.0 gives them (and scripts use).
using BlendFactor = std::uint32_t;
namespace blend {
inline constexpr BlendFactor kZero = 0;
inline constexpr BlendFactor kOne = 1;
inline constexpr BlendFactor kSrcColor = 0x0300;
inline constexpr BlendFactor kOneMinusSrcColor = 0x0301;
inline constexpr BlendFactor kSrcAlpha = 0x0302;
inline constexpr BlendFactor kOneMinusSrcAlpha = 0x0303;
inline constexpr BlendFactor kDstAlpha = 0x0304;
inline constexpr BlendFactor kOneMinusDstAlpha = 0x0305;
inline constexpr BlendFactor kDstColor = 0x0306;
inline constexpr BlendFactor kOneMinusDstColor = 0x0307;
inline constexpr BlendFactor kSrcAlphaSaturate = 0x0308;
}  // namespace blend

}  // namespace engine
