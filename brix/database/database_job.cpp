// The frame of the jobs that extend a database.
#include "database_job.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "check_file.h"
#include "database_file.h"
#include "heap.h"
#include "host.h"
#include "output_file.h"

namespace brix {

bool RequireFile(const std::string& name, const char* error_prefix) {
  // Existence is asked of the current host with the host form of the name; the error line keeps
  // the name as typed.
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
  host::PrepareHeapForLargeInputs();
  // ReadDatabaseFile gets the host path, after the heap is prepared; the error line shows the name
  // as typed.
  if (ReadDatabaseFile(host::ToHostPath(name), db)) return true;
  std::cerr << error_prefix << "Read file " << name << " failed." << std::endl;
  return false;
}

bool WriteDatabaseOutput(const std::string& name, const Database& db, const char* error_prefix,
                         std::optional<Digest>* written) {
  DatabaseFileWriter writer(host::ToHostPath(name));
  if (writer.Commit(db)) {
    // `written` is set only when requested and the writer recorded a digest; otherwise it keeps
    // its value, which is empty in RunDatabaseJob.
    if (written && writer.digest()) *written = *writer.digest();
    return true;
  }
  std::cerr << error_prefix << "Create Information file \" " << name << " \" failed" << std::endl;
  return false;
}

bool WriteGeneratedText(const std::string& name, const char* error_prefix,
                        const std::function<void(std::FILE*)>& write) {
  host::OutputFile out(name, "w");
  bool ok = static_cast<bool>(out);
  if (ok) {
    // The callback runs only on an opened file, and `ok` then becomes the commit's result, so one
    // error line covers both a failed open and a failed commit.
    write(out.get());
    ok = out.Commit();
  }
  if (!ok) std::cerr << error_prefix << "Creat " << name << " failed" << std::endl;
  return ok;
}

bool WalkDefinitionFiles(const DefinitionWalkSpec& walk,
                         const std::function<bool(const std::string& path, std::FILE* file)>& parse) {
  std::vector<host::DirEntry> entries;
  host::DirectoryWalk files;
  // The filter accepts every listed name; a status other than kOk stops the walk before any file
  // is opened.
  if (files.List(walk.directory, walk.pattern, false, [](const std::string&) { return true; }, entries) !=
      host::ListStatus::kOk) {
    std::cerr << walk.error_prefix << walk.listing_failed << std::endl;
    return false;
  }
  int parsed = 0;
  for (const host::DirEntry& entry : entries) {
    const std::string path = host::JoinPath(walk.directory, entry.name);
    // fclose runs at the end of each iteration or on an early return; a null handle is never
    // passed to it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(host::OpenFile(path, "r"),
                                                          &std::fclose);
    if (!file) {
      std::cerr << walk.error_prefix << "Open file " << path << " failed." << std::endl;
      return false;
    }
    std::cout << "Parsing file \"" << path << "\"." << std::endl;
    // The first failing parse ends the walk without the count line; three files with `parsed` set
    // to " gv files parsed" end with "3 gv files parsed".
    if (!parse(path, file.get())) return false;
    ++parsed;
  }
  if (parsed == 0) {
    std::cout << walk.none_found << std::endl;
  } else {
    std::cout << parsed << walk.parsed << std::endl;
  }
  return true;
}

int RunDatabaseJob(const DatabaseJobSpec& job, const std::function<bool(Database&)>& steps) {
  const char* prefix = job.error_prefix;
  if (!RequireFile(job.info_file, prefix)) return -2;
  for (const std::string& directory : job.directories) {
    if (!RequireDirectory(directory, prefix)) return -2;
  }
  // Verify runs only when asked, and before the read; its result is kept for the seal, and a
  // failed check does not stop the job.
  const bool verified = job.verify_and_seal && Verify(host::ToHostPath(job.info_file)) == 0;

  // Kept until the process ends: freeing a large database record by record would only delay the exit.
  auto owned = std::make_unique<Database>();
  // The reference is taken before the move, which leaves `owned` empty.
  Database& db = *owned;
  host::KeepUntilExit(std::move(owned));
  if (!ReadDatabaseInput(job.info_file, db, prefix)) return -2;
  if (!steps(db)) return -2;

  if (job.quote_output) {
    std::cout << "Generating \"" << job.output_file << "\"." << std::endl;
  } else {
    std::cout << "Generating " << job.output_file << std::endl;
  }
  std::optional<Digest> written;
  if (!WriteDatabaseOutput(job.output_file, db, prefix, &written)) return -2;
  // The seal prints its own result lines; a failed seal leaves the output without a check file, as an
  // unverified input does.
  if (verified) Seal(host::ToHostPath(job.output_file), written ? &*written : nullptr);
  return 0;
}

}  // namespace brix
