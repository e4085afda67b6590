// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded pseudo-random numbers that come out the same on every platform and
// library version: xoshiro256** seeded through splitmix64, and only our own
// arithmetic on top (no std:: distributions, whose results are not portable).
#pragma once

#include <array>
#include <cstdint>

namespace kwel::generator {

// One step of splitmix64: also a good 64-bit mix of a value on its own.
constexpr std::uint64_t splitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed);

  std::uint64_t next();
  // [0, 1) with 53 random bits.
  double uniform();
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  // 0 .. count-1; count must be above 0.
  std::uint64_t below(std::uint64_t count);
  bool chance(double probability) { return uniform() < probability; }
  // Roughly normal with the given spread: the sum of four uniforms, scaled.
  double noise(double sigma);

 private:
  std::array<std::uint64_t, 4> state_{};
};

}  // namespace kwel::generator
