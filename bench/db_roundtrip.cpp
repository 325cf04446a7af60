// Peer of the database-job benchmarks: reads information files and writes the first one back, with no
// job step in between; what any job that combines databases pays at the least.
//
//   brix_db_roundtrip OUTPUT INPUT...
#include <cstdio>

#include "database_file.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
    return 2;
  }
  brix::Database first, other;
  for (int i = 2; i < argc; ++i) {
    if (!brix::ReadDatabaseFile(argv[i], i == 2 ? first : other)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
  }
  if (!brix::WriteDatabaseFile(argv[1], first)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
