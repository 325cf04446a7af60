// -dump Info_File: the whole database as JSON on standard output.
#include <fstream>
#include <iostream>

#include "database_file.h"
#include "database_json.h"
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
  Database db;
  if (!ReadDatabase(in, db)) {
    std::cerr << "Error: Read file " << name << " failed." << std::endl;
    return -2;
  }
  // Texts from firmware headers need not be UTF-8; invalid bytes show as U+FFFD instead of failing.
  std::cout << DatabaseToJson(db).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << std::endl;
  return 0;
}

}  // namespace brix
