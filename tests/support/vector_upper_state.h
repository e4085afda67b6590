// SPDX-License-Identifier: GPL-3.0-or-later
// The vector registers' upper halves for the tests that the program's
// computing parts start with them clean: made dirty as a routine without
// vzeroupper leaves them, and read back from the processor's own record of
// the state in use (XINUSE, xgetbv with ECX = 1).
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <cstdint>

namespace kwel::test {

// Whether this processor has AVX (with the system's support) and reports
// the state in use; the tests are skipped where not.
inline bool upperStateWatchable() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx")) return false;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx)) return false;
  return (eax & (1u << 2)) != 0;
}

// Ones in the upper half of ymm15, and no vzeroupper after them.
inline void dirtyUpperHalves() {
  asm volatile("vcmpps $15, %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
}

// Components 2 (the upper halves of ymm0-15) and 6 (the upper halves of
// zmm0-15) in use.
inline bool upperHalvesDirty() {
  std::uint32_t low = 0, high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low & ((1u << 2) | (1u << 6))) != 0;
}

}  // namespace kwel::test

#else

namespace kwel::test {
inline bool upperStateWatchable() {
  return false;
}
inline void dirtyUpperHalves() {}
inline bool upperHalvesDirty() {
  return false;
}
}  // namespace kwel::test

#endif
