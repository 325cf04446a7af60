// The global-variable job (-gv): every "*.gv" file of a directory into the database's global
// variables, and the C source with the table of their real global variables' addresses.
#pragma once

#include <string>
#include <vector>

#include "database.h"

namespace brix {

// Parses every "*.gv" file of `directory` into `db`, appending the real global variables to `list`.
// Prints the job's progress and error lines; returns false after a failure.
bool ParseGvDirectory(const std::string& directory, Database& db, std::vector<std::string>& list);

// Writes GV_C: the extern declarations, gvTBL_size and gvTBL. On failure prints
// "Error: Creat NAME failed" and returns false.
bool WriteGvSource(const std::string& name, const std::vector<std::string>& list);

}  // namespace brix
