// -dump Info_File: the whole database as JSON on standard output.
#include <fstream>
#include <memory>
#include <iostream>

#include "database_file.h"
#include "database_json.h"
#include "heap.h"
#include "host.h"
#include "jobs.h"

namespace brix {

int DumpJob(int argc, char** argv) {
  if (argc != 3) return -1;
  const std::string name = argv[2];
  std::ifstream in(host::FilePath(name), std::ios::binary);
  if (!in) {
    std::cerr << "Error: Open file " << name << " failed." << std::endl;
    return -2;
  }
  // Kept until the process ends: freeing a large database record by record would only delay the exit.
  auto owned = std::make_unique<Database>();
  Database& db = *owned;
  host::KeepUntilExit(std::move(owned));
  host::PrepareHeapForLargeInputs();
  std::string why;
  if (!ReadDatabase(in, db, &why)) {
    std::cerr << "Error: Read file " << name << " failed: " << why << "." << std::endl;
    return -2;
  }
  WriteDatabaseJson(std::cout, db);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "Error: Write standard output failed." << std::endl;
    return -2;
  }
  return 0;
}

}  // namespace brix
