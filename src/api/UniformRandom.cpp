#include "api/UniformRandom.h"

#include <memory>
#include <random>

namespace kova {

UniformSource seededUniform(std::uint64_t seed) {
    // The top 53 bits as a fraction: never 1, which uniform_real_distribution may give.
    return [engine = std::make_shared<std::mt19937_64>(seed)] { return double((*engine)() >> 11) * 0x1.0p-53; };
}

UniformSource systemUniform() {
    std::random_device device;
    return seededUniform((std::uint64_t(device()) << 32) | device());
}

}  // namespace kova
