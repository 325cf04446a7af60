// The frame of the jobs that extend a database (-l1, -l1v, -ps, -gv, -un, -cm, -ap, -ss): the inputs
// must exist, the input's check file is verified and the result remembered, the database is read, the
// job's own steps run, and the output is written through a temporary file and sealed when the input
// verified. Each job calls RunDatabaseJob with its steps, or the pieces below when its order differs.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "sha256.h"

namespace brix {

// How one job words and orders the frame.
struct DatabaseJobSpec {
  std::string info_file;                 // the database the job extends, as the user typed it
  std::string output_file;               // where the extended database goes, as typed
  std::vector<std::string> directories;  // must exist too, tested after the info file
  const char* error_prefix = "";         // put before every frame error line: "Error: " for -gv, -un, -ss
  bool verify_and_seal = false;          // verify the input's check file; seal the output when it passed
  bool quote_output = true;              // "Generating \"OUT\"." rather than "Generating OUT"
};

// Runs the frame around `steps`: the info file and then each directory must exist ("File NAME does not
// exist." / "Director NAME does not exist." on standard error), the input is verified (when asked) and
// read ("Read file NAME failed."), `steps` runs on the database, then the "Generating" line is printed
// and the database written ("Create Information file \" NAME \" failed") and sealed when the input
// verified. Every error line carries `error_prefix`. Returns 0, or -2 once an error was printed; a
// step that returns false has printed its own.
int RunDatabaseJob(const DatabaseJobSpec& job, const std::function<bool(Database&)>& steps);

// The pieces of the frame. Each prints its own error line (with `error_prefix`) and returns false on
// failure.
bool RequireFile(const std::string& name, const char* error_prefix = "");
bool RequireDirectory(const std::string& name, const char* error_prefix = "");
bool ReadDatabaseInput(const std::string& name, Database& db, const char* error_prefix = "");
// Writes `db` to `name` through a temporary file beside it, renamed into place only when complete (a
// failed write leaves the previous file as it was); on failure prints "Create Information file \" NAME
// \" failed". `written`, when given, receives the digest of the bytes written for the seal (see
// DatabaseFileWriter::digest; empty when the file has to be read back for it).
bool WriteDatabaseOutput(const std::string& name, const Database& db, const char* error_prefix = "",
                         std::optional<Digest>* written = nullptr);

// Writes the text file `name` through a temporary file (host::OutputFile) that `write` fills. When it
// cannot be created, or a write, the close or the rename fails, prints "<error_prefix>Creat NAME failed"
// on standard error and returns false; the file that was there is left as it was.
bool WriteGeneratedText(const std::string& name, const char* error_prefix,
                        const std::function<void(std::FILE*)>& write);

// How a job words its walk over the definition files of one directory.
struct DefinitionWalkSpec {
  std::string directory;        // as the user typed it, without trailing separators (DirectoryArgument)
  const char* pattern = "";     // e.g. "*.ptr"
  const char* error_prefix = "";
  const char* none_found = "";  // standard output when nothing matches
  const char* parsed = "";      // after the count of parsed files, e.g. " gv files parsed"
  const char* listing_failed = "";  // standard error (after error_prefix) when the listing fails
};

// Lists the PATTERN of DIRECTORY (a host::DirectoryWalk, so that only regular files are read) and, for
// each file in listing order, opens DIRECTORY joined with its
// name by the host's separator (host::JoinPath) as text ("Open
// file PATH failed." on standard error), prints "Parsing file \"PATH\"." and calls `parse`, which
// returns false after printing its own errors. Prints `none_found` when no file matched, else the count
// and `parsed`. Returns false after any failure.
bool WalkDefinitionFiles(const DefinitionWalkSpec& walk,
                         const std::function<bool(const std::string& path, std::FILE* file)>& parse);

}  // namespace brix
