// Heap settings of the brix process (glibc malloc).
#include "heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace brix::host {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kGrowthStep = size_t{1} << 30;  // address space only; pages are touched as used

}  // namespace

namespace {

void SetUpHeap() {
  // Every block comes from the heap, also those of tens of megabytes (the header text, the token
  // tape): their pages serve the records stored after them instead of going back to the kernel and
  // being faulted in and zeroed anew.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, static_cast<int>(kGrowthStep));
  // A block the current heap cannot hold makes it grow by the step now; that range is then marked
  // for huge pages. Another allocator (a sanitizer's) hands out blocks elsewhere: nothing is marked.
  void* probe = std::malloc(4 << 20);
  if (!probe) return;
  const auto start = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
  const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
  if (top > start && top - start <= 2 * kGrowthStep)
    madvise(reinterpret_cast<void*>(start), top - start, MADV_HUGEPAGE);
  std::free(probe);
}

}  // namespace

void PrepareHeapForLargeInputs() {
  static const bool done = (SetUpHeap(), true);
  (void)done;
}

void AdviseLargePages(void* data, size_t size) {
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace brix::host
