// The database as JSON, every section in file order with a stable key order; type codes also in hex.
#pragma once

#include <iosfwd>

#include <nlohmann/json.hpp>

#include "database.h"

namespace brix {

// Writes the database as indented JSON followed by a line end, section by section as it walks the
// database, so that the text is never held whole. Invalid UTF-8 in texts shows as U+FFFD.
void WriteDatabaseJson(std::ostream& out, const Database& db);
// The same JSON as a value.
nlohmann::ordered_json DatabaseToJson(const Database& db);

}  // namespace brix
