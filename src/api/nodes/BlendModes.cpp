#include "api/nodes/BlendModes.h"

#include <array>
#include <utility>

#include "engine/scene/Sprite.h"
#include "native/NativeSprites.h"

namespace kova {
namespace {

// The engine's blend function takes OpenGL factor values; they are spelled here so that the display
// API needs no GL header. This table is the one place that knows them.
constexpr unsigned kOne = 1;
constexpr unsigned kZero = 0;
constexpr unsigned kSrcColor = 0x0300;
constexpr unsigned kOneMinusSrcColor = 0x0301;
constexpr unsigned kOneMinusDstColor = 0x0307;

struct Mode {
    std::string_view name;
    unsigned src, dst;
};

constexpr std::array<Mode, 7> kModes{{
    {"더하기", kOne, kOne},
    {"빼기", kZero, kOneMinusSrcColor},
    {"배타", kOneMinusDstColor, kOneMinusSrcColor},
    {"곱하기", kZero, kSrcColor},
    {"반전", kOneMinusDstColor, kZero},
    {"스크린", kOneMinusDstColor, kOne},
    {"선광원", kOne, kSrcColor},
}};

}  // namespace

void applyBlendModeTo(engine::Sprite& sprite, std::string_view name) {
    if (name == "기본") {
        native::updateBlend(sprite);
        return;
    }
    for (const Mode& m : kModes)
        if (m.name == name) {
            sprite.setBlendFunc({m.src, m.dst});
            return;
        }
}

}  // namespace kova
