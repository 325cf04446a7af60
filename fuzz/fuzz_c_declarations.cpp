// Fuzz target: one header parse (scanner, grammar, both phases) over arbitrary bytes, with a
// description that the first bytes choose.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "type_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::freopen("/dev/null", "w", stdout);  // progress lines
  (void)sink;
  brix::PlatformDescription d{1, 2, 4, 4, 8, 4, 8, 8, 4, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 1, 8, 0};
  if (size >= 2) {
    d.max_align = 1u << (data[0] % 5);
    d.enum_mode = data[1] & 1;
    d.pointer_size = d.pointer_align = (data[1] & 2) ? 8 : 4;
  }
  brix::TypeDatabase db;
  db.SetDescription(d);
  std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
  if (!f) return 0;
  const int count = db.ParseHeader(f);
  std::fclose(f);
  if (count != static_cast<int>(db.errors.size())) __builtin_trap();
  return 0;
}
