// Peer of the database-job benchmarks: reads information files and writes the first one back, with no
// job step in between; what any job that combines databases pays at the least.
//
//   brix_db_roundtrip OUTPUT INPUT...
#include <cstdio>
#include <memory>
#include <vector>

#include "database_file.h"
#include "heap.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
    return 2;
  }
  // Set up and kept until the process ends, as brix does with its databases.
  brix::host::PrepareHeapForLargeInputs();
  auto kept = std::make_unique<std::vector<brix::Database>>(static_cast<size_t>(argc - 2));
  std::vector<brix::Database>& dbs = *kept;
  brix::host::KeepUntilExit(std::move(kept));
  for (int i = 2; i < argc; ++i) {
    if (!brix::ReadDatabaseFile(argv[i], dbs[static_cast<size_t>(i - 2)])) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
  }
  if (!brix::WriteDatabaseFile(argv[1], dbs[0])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
