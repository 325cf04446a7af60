// The MMI screen and event identifier collection: scans MMI sources for screen and event enums, writes
// their debug listing and resolves them against the resource bases of a database into the two enums
// "mmi_screen_id_brix_enum" and "mmi_event_id_brix_enum".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "database.h"
#include "mmi_enum_reader.h"

namespace brix::mmi {

enum class SourceKind {
  kTree = 1,             // the sources are directory trees; the identifiers go into the database
  kCandidateHeader = 2,  // directory trees; the listing is appended to the candidate header, no database
  kFile = 3,             // the first source is one file; the identifiers go into the database
};

inline constexpr size_t kMaxSources = 10;

// One parsed file with the enums it keeps.
struct SourceFile {
  std::string path;
  std::vector<CandidateEnum> enums;
};

// Whether a file of this name is read: it ends in "defs.h", "def.h" or "enum.h", or is one of the
// fixed MMI file names (compared without case).
bool IsMmiSourceName(const std::string& name);

// Finds and parses the sources; files without a kept enum are left out.
std::vector<SourceFile> ScanSources(const std::vector<std::string>& sources, SourceKind kind);

// Resolves the listed identifiers and stores the two enums into both type models of `db`.
void AddToDatabase(const std::vector<SourceFile>& files, Database& db, const std::string& debug_file);

// The whole collection. `db` may be null only for kCandidateHeader. The listing goes to the file
// `debug_file` (through a temporary file), except for kCandidateHeader, where it is appended to
// `candidate_header`, the open header of that name. Fails only when that append fails.
bool Collect(const std::vector<std::string>& sources, Database* db, const std::string& debug_file,
             SourceKind kind, std::FILE* candidate_header = nullptr);

}  // namespace brix::mmi
