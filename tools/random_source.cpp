// SPDX-License-Identifier: GPL-3.0-or-later
// xoshiro256** as published by Blackman and Vigna, seeded with splitmix64.
#include "random_source.h"

namespace kwel::generator {

namespace {
constexpr std::uint64_t rotateLeft(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

RandomSource::RandomSource(std::uint64_t seed) {
  std::uint64_t s = seed;
  for (auto& word : state_) word = splitMix64(s);
}

std::uint64_t RandomSource::next() {
  const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotateLeft(state_[3], 45);
  return result;
}

double RandomSource::uniform() {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::uint64_t RandomSource::below(std::uint64_t count) {
  // Scaling a 53-bit uniform: the bias is far below anything a sample
  // capture could show, and the counts used here are small.
  const auto pick = static_cast<std::uint64_t>(uniform() * static_cast<double>(count));
  return pick < count ? pick : count - 1;
}

double RandomSource::noise(double sigma) {
  // Four uniforms have variance 4/12; scale that to sigma^2.
  // One draw after the other: the operands of + come in an order of the
  // compiler's choosing.
  double sum = uniform();
  sum += uniform();
  sum += uniform();
  sum += uniform();
  sum -= 2.0;
  return sum * 1.7320508075688772 * sigma;
}

}  // namespace kwel::generator
