// SPDX-License-Identifier: GPL-3.0-or-later
// The vector registers' upper halves cleared (see the header for why).
#include "decode/vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KWEL_VZEROUPPER 1
#endif

namespace kwel {

#ifdef KWEL_VZEROUPPER
namespace {

// AVX for this one instruction: the rest of the program stays within the
// x86-64 baseline and runs on processors without it.
[[gnu::target("avx")]] void zeroUpperHalves() {
  _mm256_zeroupper();
}

// The compiler's check includes the system's: AVX counts only where the
// kernel saves the upper halves (XCR0), and vzeroupper faults otherwise.
bool avxUsable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

}  // namespace
#endif

void clearVectorUpperState() {
#ifdef KWEL_VZEROUPPER
  static const bool usable = avxUsable();
  if (usable) zeroUpperHalves();
#endif
}

}  // namespace kwel
