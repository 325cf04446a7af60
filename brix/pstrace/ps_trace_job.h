// The protocol-stack trace job (-ps): every "*.ptr" file of a directory into the database's traces,
// and the header that gives every trace its enum-style macro.
#pragma once

#include <string>

#include "database.h"

namespace brix {

// The error sink's rewriting of a parse error line: every "~" removed, each doubled backslash made
// single, each ".c" made ".h".
std::string RewritePsErrorLine(const std::string& line);

// Parses every "*.ptr" file of `directory` into `db`, printing the job's progress and error lines;
// false after a failure.
bool ParsePsDirectory(const std::string& directory, Database& db);

// Writes PS_TRC_H for every trace of `db`; on failure prints "Creat NAME failed" and returns false.
bool WritePsHeader(const std::string& name, const Database& db);

}  // namespace brix
