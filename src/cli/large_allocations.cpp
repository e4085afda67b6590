// kwel-decode's large allocations on huge pages. A load's record store is
// about 15 MB, touched once from end to end; in 4 KiB pages its first touch
// costs some 3,600 page faults, which took about a third of a file-to-CSV
// run. Marking such blocks for transparent huge pages (where the system
// leaves that to the program) needs no other change: the memory is the same
// and freed as before. Linked into kwel-decode alone; the sanitizers bring
// their own operator new.
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (size >= 2 * kHugePage) {
    // Only the whole huge pages inside the block; a refusal changes nothing.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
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
