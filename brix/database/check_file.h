// Check files: a SHA-256 digest of a database file beside it, written when a job seals its output and
// read back when a job verifies its input. Result codes: 0 success; -1 a file could not be opened (its
// error line printed) or, for Verify, the digests differ; -3 empty database (digest) or wrong marker
// (check file); -4 wrong tag or length.
#pragma once

#include <cstdint>
#include <string>

#include "sha256.h"

namespace brix {

// Trailer of a check file: the digest, then a u32 marker, then a u32 with the tag in the upper half and
// the digest length in the lower half (little-endian).
inline constexpr uint32_t kCheckMarker = 0x4B435842u;  // the bytes "BXCK"
inline constexpr uint16_t kCheckTag = 0x5332u;

// "dir/db" -> "dir/_db.check"; the directory part ends at the last "\", else at the last "/".
std::string CheckFileName(const std::string& database_path);

int ComputeDigest(const std::string& database_path, Digest& digest);
int WriteCheckFile(const std::string& database_path, const Digest& digest);
int ReadCheckFile(const std::string& database_path, Digest& digest);

// After writing a database: prints "Check DB result: " and "Write DB result: " with their codes and
// returns the write code. When no digest can be computed, nothing is written and that code is returned.
// The digest is that of the file, or `written` when given: the digest of the bytes the writer put into
// the file (DatabaseFileWriter::digest), which spares reading it back.
int Seal(const std::string& database_path, const Digest* written = nullptr);
// Before reading a database: prints "Check DB result: " and "Examine DB result: " with their codes;
// 0 when the database still has the digest of its check file.
int Verify(const std::string& database_path);

}  // namespace brix
