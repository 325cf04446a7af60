// Interning cost per identifier token as the share of distinct names grows: a stream of firmware-like
// names (long shared prefixes) of which SHARE percent are first uses, interned through the C reader's
// name table as the reader does, and beside it the same stream through a std::unordered_set as a peer.
//
//   brix_intern_bench SHARE_PERCENT [TOKENS]
//
// Prints the CPU nanoseconds per token of each. Repeats are drawn as a header reuses its names: half
// from a few hundred hot names (the type names every declaration uses), 40% from the last 4,096 new
// names (a record used near its definition) and 10% from all names seen so far.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "name_table.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The text of the distinct name `i`: a module's and a record's prefix, then a field of its own.
std::string NameText(uint32_t i) {
  static const char* const kAreas[] = {"l4c_nw_srv", "mmi_custom_audio_param", "custom_nvram_ef_bt_profile",
                                       "srv_ucm_call_ctrl", "l1audio_speech_enhancement", "rrc_meas_cell_info"};
  static const char* const kFields[] = {"cfg_param", "meas_val", "timer_cnt", "ncell_idx", "sig_qual"};
  return std::string(kAreas[i % 6]) + "_mod" + std::to_string(i / 64) + "_r" + std::to_string(i / 8 % 8) + "_" +
         kFields[i % 5] + "_" + std::to_string(i % 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s SHARE_PERCENT [TOKENS]\n", argv[0]);
    return 2;
  }
  const int share = std::atoi(argv[1]);
  const long tokens = argc == 3 ? std::atol(argv[2]) : 3000000;
  if (share < 1 || share > 100 || tokens < 1) {
    std::fprintf(stderr, "error: SHARE_PERCENT must be 1 to 100 and TOKENS positive\n");
    return 2;
  }
  // The token stream as one text, the way the scanner hands names to the table.
  std::mt19937 rng(1);
  std::vector<std::pair<size_t, size_t>> spans;
  std::string text;
  spans.reserve(static_cast<size_t>(tokens));
  std::vector<size_t> first_use;  // the span of each distinct name's first use
  constexpr uint32_t kHot = 300;
  constexpr size_t kRecent = 4096;
  for (long t = 0; t < tokens; ++t) {
    const bool fresh = first_use.size() < kHot || static_cast<int>(rng() % 100) < share;
    if (fresh) {
      const std::string name = NameText(static_cast<uint32_t>(first_use.size()));
      first_use.push_back(spans.size());
      spans.emplace_back(text.size(), name.size());
      text += name;
    } else {
      const uint32_t draw = rng() % 10;
      const size_t seen = first_use.size();
      const size_t pick = draw < 5   ? rng() % kHot
                          : draw < 9 ? seen - 1 - rng() % std::min<size_t>(seen, kRecent)
                                     : rng() % seen;
      spans.push_back(spans[first_use[pick]]);
    }
    text += ' ';
  }
  std::vector<std::string_view> stream;
  stream.reserve(spans.size());
  for (const auto& [at, size] : spans) stream.emplace_back(text.data() + at, size);

  brix::NameTable table;
  // The reader sizes the table from the header's bytes; firmware headers hold about 16 bytes per name token.
  table.ExpectText(stream.size() * 16);
  double start = CpuSeconds();
  uintptr_t check = 0;
  for (std::string_view name : stream) check += reinterpret_cast<uintptr_t>(table.Intern(name));
  const double table_seconds = CpuSeconds() - start;

  std::unordered_set<std::string_view> peer;
  start = CpuSeconds();
  for (std::string_view name : stream) check += peer.insert(name).second;
  const double peer_seconds = CpuSeconds() - start;

  const size_t distinct = first_use.size();
  const size_t table_names = table.Intern(stream[first_use.back()])->index + 1;
  if (peer.size() != distinct || table_names != distinct) {
    std::fprintf(stderr, "error: %zu distinct names expected, the name table holds %zu and the peer %zu\n", distinct,
                 table_names, peer.size());
    return 1;
  }
  std::printf("%ld tokens, %zu distinct (%.1f%%), %zu bytes of text, checksum %zx\n", tokens, distinct,
              100.0 * static_cast<double>(distinct) / static_cast<double>(tokens), text.size(), static_cast<size_t>(check));
  std::printf("name table: %.1f ns per token\n", table_seconds * 1e9 / static_cast<double>(tokens));
  std::printf("unordered_set: %.1f ns per token\n", peer_seconds * 1e9 / static_cast<double>(tokens));
  return 0;
}
