// Reading a whole input file into a scanner buffer.
#include "scanner_text.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

namespace brix {
namespace {

// A large buffer is backed by large pages where the system offers them on request: a header of
// tens of megabytes then costs a few page faults instead of thousands.
void AskForLargePages(char* data, size_t size) {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

bool ScannerText::Read(std::FILE* file) {
  struct stat st {};
  size_t capacity = 1 << 16;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
  data.reset(new char[capacity + 2]);
  AskForLargePages(data.get(), capacity + 2);
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      std::unique_ptr<char[]> bigger(new char[capacity * 2 + 2]);
      std::memcpy(bigger.get(), data.get(), used);
      data = std::move(bigger);
      capacity *= 2;
    }
    const size_t n = std::fread(data.get() + used, 1, capacity - used, file);
    used += n;
    if (n == 0) break;
  }
  if (std::ferror(file)) {
    Clear();
    return false;
  }
  data[used] = data[used + 1] = 0;
  size = used + 2;
  return true;
}

}  // namespace brix
