// SPDX-License-Identifier: GPL-3.0-or-later
// kwel-decode's large allocations on huge pages. A load's record store is
// about 15 MB, touched once from end to end; in 4 KiB pages its first touch
// costs some 3,600 page faults, which took about a third of a file-to-CSV
// run. Such blocks are made of whole 2 MiB pages and marked for transparent
// huge pages (where the system leaves that to the program): 8 faults
// instead. The memory is freed as before. Linked into kwel-decode alone;
// the sanitizers bring their own operator new.
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(KWEL_ADDRESS_SANITIZER) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* allocate(std::size_t size) {
  if (size < 2 * kHugePage) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  // Whole huge pages from end to end: no part of the block left in small
  // pages. free() takes it back as any other block.
  const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
  if (rounded < size) throw std::bad_alloc();
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
  ::madvise(block, rounded, MADV_HUGEPAGE);  // a refusal changes nothing
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}

void* operator new[](std::size_t size) {
  return allocate(size);
}

#endif
