// Fuzz target: a header read once and parsed for two platforms must give, parse by parse, the
// records and error lines of two independent parses, whether the second parse takes the first one's
// tables, replays or scans.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "header_parser.h"
#include "type_database.h"

namespace {

std::FILE* OpenBytes(const uint8_t* data, size_t size) {
  return size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::freopen("/dev/null", "w", stdout);  // progress lines
  (void)sink;
  brix::PlatformDescription narrow{1, 2, 4, 4, 8, 4, 8, 8, 4, 1, 2, 4, 4, 4, 4, 4, 4, 4, 4, 1, 8, 0};
  // The second platform differs in what the second byte chooses, so that the sizeof values of a
  // header sometimes agree on both and sometimes do not.
  brix::PlatformDescription wide = narrow;
  if (size >= 1) narrow.max_align = 1u << (data[0] % 5);
  const unsigned choice = size >= 2 ? data[1] : 0xFF;
  if (choice & 1) wide.pointer_size = wide.pointer_align = 8;
  if (choice & 2) wide.long_size = wide.long_align = 8;
  if (choice & 4) wide.int_size = wide.int_align = 2;
  if (choice & 8) wide.enum_mode = 0;
  if (choice & 16) wide.long_long_align = wide.double_align = 8;
  wide.max_align = 8;
  std::FILE* f = OpenBytes(data, size);
  if (!f) return 0;
  brix::TypeDatabase both[2];
  both[0].SetDescription(narrow);
  both[1].SetDescription(wide);
  brix::ParseForTwoPlatforms(f, both[0], both[1], [](brix::TypeDatabase&, int) { return true; });
  std::fclose(f);
  for (const brix::TypeDatabase& parsed : both) {
    brix::TypeDatabase independent;
    independent.SetDescription(parsed.description);
    std::FILE* g = OpenBytes(data, size);
    if (!g) return 0;
    independent.ParseHeader(g);
    std::fclose(g);
    if (!(parsed == independent) || parsed.errors != independent.errors) __builtin_trap();
  }
  return 0;
}
