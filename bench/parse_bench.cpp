// Reads one preprocessed header the way the target information job does: both configuration
// files, then one parse for the target and one for the PC side. Prints the record counts and the
// time of each parse; exits non-zero when a configuration or a parse fails.
//
//   brix_parse_bench [--scan-only | --replay] HEADER TARGET_CONFIG PC_CONFIG
//
// --scan-only runs the two parses' scanner (or replay) and grammar without storing records, to tell
// the cost of reading the declarations from the cost of building the TypeDatabase records.
// --replay makes the PC parse replay the target parse's tokens even where it could take its tables
// (as it must when a sizeof differs between the platforms).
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
#include "parse_context.h"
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
  const bool scan_only = argc > 1 && std::strcmp(argv[1], "--scan-only") == 0;
  const bool replay = argc > 1 && std::strcmp(argv[1], "--replay") == 0;
  if (scan_only || replay) {
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " [--scan-only | --replay] HEADER TARGET_CONFIG PC_CONFIG" << std::endl;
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
  // Read once and scanned once, as the job does; the second parse takes the first one's tables or
  // replays its tokens.
  brix::PreparedHeader text(header, 2);
  if (!replay) text.PlanDescriptions({td, pd});
  if (scan_only) {
    for (const brix::PlatformDescription* d : {&td, &pd}) {
      auto ctx = std::make_unique<brix::ParseContext>();
      std::vector<std::string> errors;
      const auto start = std::chrono::steady_clock::now();
      text.Run(*ctx, *d, &errors);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!errors.empty()) {
        std::cerr << errors[0] << std::endl;
        return 1;
      }
      std::printf("%s: %.3f s, %zu structures, %zu typedefs", text.replays() ? "replay" : "scan", seconds, ctx->tables.structs.size(),
                  ctx->tables.typedefs.size());
      if (d == &td) std::printf(", %zu tokens kept in %zu bytes", text.tape().token_count(), text.tape().MemoryBytes());
      std::printf("\n");
    }
    std::fclose(header);
    return 0;
  }
  for (brix::TypeDatabase* db : {&target, &pc}) {
    const auto start = std::chrono::steady_clock::now();
    const int errors = db->ParseHeader(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < errors && i < 5; ++i) std::cerr << db->ErrorLine(static_cast<size_t>(i)) << std::endl;
    if (errors) return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %.3f s (%s), peak %ld MB so far, %zu structures, %zu unions, %zu enums, %zu typedefs, %zu enumerators\n",
                db == &target ? "target" : "pc", seconds,
                db == &target ? "scanned" : text.shared_tables() != 0 ? "tables shared" : text.replays() != 0 ? "replayed" : "scanned",
                usage.ru_maxrss / 1024, db->structs.size(), db->unions.size(), db->enums.size(), db->typedefs.size(),
                db->enum_values.size());
  }
  std::fclose(header);
  return 0;
}
