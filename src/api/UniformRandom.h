#pragma once
// Sources of uniform random numbers in [0, 1): one seeded from the system, and one from a given seed
// that repeats its sequence (tests, fixed-seed runs).
#include <cstdint>
#include <functional>

namespace kova {

using UniformSource = std::function<double()>;

UniformSource seededUniform(std::uint64_t seed);
UniformSource systemUniform();

}  // namespace kova
