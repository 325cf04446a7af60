// Reading a whole input file into a scanner buffer.
#include "scanner_text.h"

#include <sys/stat.h>

#include <cstring>

#include "heap.h"

namespace brix {

bool ScannerText::Read(std::FILE* file) {
  struct stat st {};
  size_t capacity = 1 << 16;
  // One byte beyond a regular file's size lets the final fread return 0 without first doubling the
  // buffer; pipes and empty files start at 65536 bytes.
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
  // The two extra bytes hold the closing zeros written after the loop.
  data.reset(new char[capacity + 2]);
  host::AdviseLargePages(data.get(), capacity + 2);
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
  // `size` counts both closing zeros, so a 10-byte file gives size 12.
  data[used] = data[used + 1] = 0;
  size = used + 2;
  return true;
}

}  // namespace brix
