// Reads one preprocessed header the way the target information job does: both configuration
// files, then one parse for the target and one for the PC side. Prints the record counts, the time
// of each parse and the route the PC parse took; exits non-zero when a configuration or a parse fails.
//
//   brix_parse_bench [--rescan] HEADER TARGET_CONFIG PC_CONFIG
//
// --rescan makes the PC parse scan the text again where it would replay the target parse's tokens
// (when a sizeof differs between the platforms), to compare the two.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "header_parser.h"
#include "heap.h"
#include "platform_config.h"
#include "type_database.h"

namespace {

bool ReadConfig(const char* path, brix::PlatformDescription& d) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    std::cerr << "Open file " << path << " failed." << std::endl;
    return false;
  }
  brix::ResetPlatformConfig(d);
  const int status = brix::ReadPlatformConfig(f, d);
  std::fclose(f);
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  brix::host::PrepareHeapForLargeInputs();  // as brix does
  const bool rescan = argc > 1 && std::strcmp(argv[1], "--rescan") == 0;
  if (rescan) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " [--rescan] HEADER TARGET_CONFIG PC_CONFIG" << std::endl;
    return 2;
  }
  // Kept until the process ends, as brix keeps its databases (see KeepUntilExit).
  auto databases = std::make_unique<std::pair<brix::TypeDatabase, brix::TypeDatabase>>();
  brix::TypeDatabase& target = databases->first;
  brix::TypeDatabase& pc = databases->second;
  brix::host::KeepUntilExit(std::move(databases));
  pc.platform = brix::kPcPlatform;
  brix::PlatformDescription td, pd;
  if (!ReadConfig(argv[2], td) || !ReadConfig(argv[3], pd)) return 1;
  target.SetDescription(td);
  pc.SetDescription(pd);
  std::FILE* header = std::fopen(argv[1], "r");
  if (!header) {
    std::cerr << "Open file " << argv[1] << " failed." << std::endl;
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  double seconds[2] = {0, 0};
  bool ok = true;
  const brix::SecondParse route = brix::ParseForTwoPlatforms(
      header, target, pc,
      [&](brix::TypeDatabase& db, int errors) {
        const auto now = std::chrono::steady_clock::now();
        seconds[&db == &pc] = std::chrono::duration<double>(now - start).count();
        start = now;
        for (int i = 0; i < errors && i < 5; ++i) std::cerr << db.ErrorLine(static_cast<size_t>(i)) << std::endl;
        return ok = errors == 0;
      },
      !rescan);
  std::fclose(header);
  if (!ok) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  for (const brix::TypeDatabase* db : {&target, &pc}) {
    std::printf("%s: %.3f s (%s), %zu structures, %zu unions, %zu enums, %zu typedefs, %zu enumerators\n",
                db == &target ? "target" : "pc", seconds[db == &pc], db == &target ? "scanned" : brix::RouteName(route),
                db->structs.size(), db->unions.size(), db->enums.size(), db->typedefs.size(), db->enum_values.size());
  }
  std::printf("peak %ld MB\n", usage.ru_maxrss / 1024);
  return 0;
}
