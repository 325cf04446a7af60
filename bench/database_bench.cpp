// Peers of the database-job benchmarks, with no job step of their own: "read INFO" only reads the
// database; "frame INFO OUTPUT" runs the whole frame (verify, read, write, seal) around no steps;
// "roundtrip OUTPUT INPUT..." reads every input and writes the first one back, what a job that combines
// databases pays at the least.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "database_file.h"
#include "database_job.h"
#include "heap.h"

int main(int argc, char** argv) {
  using namespace brix;
  host::PrepareHeapForLargeInputs();  // as brix itself does
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
    auto db = std::make_unique<Database>();
    const bool ok = ReadDatabaseFile(argv[2], *db);
    host::KeepUntilExit(std::move(db));
    return ok ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "frame") == 0) {
    DatabaseJobSpec job;
    job.info_file = argv[2];
    job.output_file = argv[3];
    job.verify_and_seal = true;
    return RunDatabaseJob(job, [](Database&) { return true; }) == 0 ? 0 : 1;
  }
  if (argc >= 4 && std::strcmp(argv[1], "roundtrip") == 0) {
    auto dbs = std::make_unique<std::array<Database, 2>>();
    for (int i = 3; i < argc; ++i) {
      if (!ReadDatabaseFile(argv[i], (*dbs)[i == 3 ? 0 : 1])) return 1;
    }
    const bool ok = WriteDatabaseFile(argv[2], (*dbs)[0]);
    host::KeepUntilExit(std::move(dbs));
    return ok ? 0 : 1;
  }
  std::fprintf(stderr, "usage: %s read INFO | frame INFO OUTPUT | roundtrip OUTPUT INPUT...\n", argv[0]);
  return 2;
}
