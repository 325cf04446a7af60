// Reading and writing the information file (magic "ORVD") that holds a Database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "database.h"
#include "output_file.h"
#include "sha256.h"

namespace brix {

inline constexpr uint32_t kDatabaseVersion = 4;
inline constexpr uint32_t kDatabaseRevision = 0;

// Writes the header and every section in the current version. Writes nothing when `out` has already
// failed; a write error leaves `out` failed.
std::ostream& WriteDatabase(std::ostream& out, const Database& db);
// Writes the layout of an older version (the parts that version lacks are left out). For producing
// files that older readers accept, and for tests of the reader.
std::ostream& WriteDatabase(std::ostream& out, const Database& db, uint32_t version, uint32_t revision);

// Fills `db` (reset first) from the rest of `in`. The magic and the version are checked before anything
// more is read. On a bad magic, a newer version, a truncated file, a count larger than the bytes that
// are left or a string without its terminating zero byte, `in` is put into the failed state, `db` keeps
// what was read so far and `why` (when given) says which it was and at which byte.
std::istream& ReadDatabase(std::istream& in, Database& db, std::string* why = nullptr);

// A database file being written. The bytes go to a temporary file beside `path` (opened by the
// constructor), which Commit renames into place once everything is written and the file closed without
// error. An uncommitted writer removes its temporary file, so a failed job leaves the file that was at
// `path` as it was, never a truncated one. A link is followed and the file it names replaced; a path that
// names no regular file (a device, a pipe) is written in place.
class DatabaseFileWriter {
 public:
  // `path` as named on the command line (UTF-8, either separator).
  explicit DatabaseFileWriter(const std::string& path);
  ~DatabaseFileWriter();
  DatabaseFileWriter(const DatabaseFileWriter&) = delete;
  DatabaseFileWriter& operator=(const DatabaseFileWriter&) = delete;

  // Whether the temporary file could be created.
  bool is_open() const;
  // Writes `db`, closes the temporary file and renames it to the path. False when any of it failed.
  bool Commit(const Database& db);
  // After a Commit that renamed a complete temporary file into place: the SHA-256 digest of its bytes,
  // computed as they were written. Null otherwise (a file written in place is digested by reading it).
  const Digest* digest() const { return has_digest_ ? &digest_ : nullptr; }

 private:
  host::OutputFile out_;
  bool committed_ = false;
  Digest digest_{};
  bool has_digest_ = false;
};

// File conveniences: true on success. Nothing is printed; callers report in their own words.
// WriteDatabaseFile goes through a DatabaseFileWriter.
bool WriteDatabaseFile(const std::string& path, const Database& db);
bool ReadDatabaseFile(const std::string& path, Database& db);

}  // namespace brix
