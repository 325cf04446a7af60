// The frame of the jobs that extend a database.
#include "database_job.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "check_file.h"
#include "database_file.h"
#include "heap.h"
#include "host.h"

namespace brix {

bool RequireFile(const std::string& name, const char* error_prefix) {
  if (host::Host::Current().Exists(host::ToHostPath(name))) return true;
  std::cerr << error_prefix << "File " << name << " does not exist." << std::endl;
  return false;
}

bool RequireDirectory(const std::string& name, const char* error_prefix) {
  if (host::Host::Current().Exists(host::ToHostPath(name))) return true;
  std::cerr << error_prefix << "Director " << name << " does not exist." << std::endl;
  return false;
}

bool ReadDatabaseInput(const std::string& name, Database& db, const char* error_prefix) {
  if (ReadDatabaseFile(host::ToHostPath(name), db)) return true;
  std::cerr << error_prefix << "Read file " << name << " failed." << std::endl;
  return false;
}

bool WriteDatabaseOutput(const std::string& name, const Database& db, const char* error_prefix) {
  if (WriteDatabaseFile(host::ToHostPath(name), db)) return true;
  std::cerr << error_prefix << "Create Information file \" " << name << " \" failed" << std::endl;
  return false;
}

int RunDatabaseJob(const DatabaseJobSpec& spec, const std::function<bool(Database&)>& steps) {
  const char* prefix = spec.error_prefix;
  if (!RequireFile(spec.info_file, prefix)) return -2;
  for (const std::string& directory : spec.directories) {
    if (!RequireDirectory(directory, prefix)) return -2;
  }
  const bool verified = spec.verify_and_seal && Verify(host::ToHostPath(spec.info_file)) == 0;

  // Kept until the process ends: freeing a large database record by record would only delay the exit.
  auto owned = std::make_unique<Database>();
  Database& db = *owned;
  host::KeepUntilExit(std::move(owned));
  if (!ReadDatabaseInput(spec.info_file, db, prefix)) return -2;
  if (!steps(db)) return -2;

  if (spec.quote_output) {
    std::cout << "Generating \"" << spec.output_file << "\"." << std::endl;
  } else {
    std::cout << "Generating " << spec.output_file << std::endl;
  }
  if (!WriteDatabaseOutput(spec.output_file, db, prefix)) return -2;
  // The seal prints its own result lines; a failed seal leaves the output without a check file, as an
  // unverified input does.
  if (verified) Seal(host::ToHostPath(spec.output_file));
  return 0;
}

}  // namespace brix
