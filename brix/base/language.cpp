// The pieces of the language runner that are not templates: input held in memory and parser messages.
#include "language.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "heap.h"

namespace brix {

const char* ParserMessage(const char* message) {
  return std::strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow" : message;
}

// Sizes the buffer from a regular non-empty file's length plus one, so the last fread returns zero
// without a doubling; otherwise it starts at 64 KiB and doubles as it fills. Two spare bytes
// always follow the capacity for the closing zeros.
bool ScannerText::Read(std::FILE* file) {
  struct stat st {};
  size_t capacity = 1 << 16;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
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
  // A read error drops any partial text and leaves size zero.
  if (std::ferror(file)) {
    Clear();
    return false;
  }
  // A 10-byte file gives size 12.
  data[used] = data[used + 1] = 0;
  size = used + 2;
  return true;
}

void ScannerText::Assign(std::string_view text) {
  data.reset(new char[text.size() + 2]);
  if (!text.empty()) std::memcpy(data.get(), text.data(), text.size());
  data[text.size()] = data[text.size() + 1] = 0;
  size = text.size() + 2;
}

size_t ScannerText::FirstNul() const {
  const size_t length = size - 2;
  const void* nul = std::memchr(data.get(), 0, length);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - data.get()) : length;
}

namespace {
thread_local bool t_nul_pending = false;
}  // namespace

// The flag saved here is restored on destruction, leaving the thread as it was before the run.
NulEndsText::NulEndsText(bool active) : before_(t_nul_pending) { t_nul_pending = active; }
NulEndsText::~NulEndsText() { t_nul_pending = before_; }

int LanguageToken(int token) {
  // Clearing the flag means only the first end of input after a cut becomes kNulToken; later calls
  // return the real end.
  if (token == 0 && t_nul_pending) {
    t_nul_pending = false;
    return kNulToken;
  }
  return token;
}

// A cleared text has size zero and is refused.
bool ScannerText::FitsScanner() const { return size >= 2 && size - 2 <= static_cast<size_t>(INT_MAX); }

}  // namespace brix
