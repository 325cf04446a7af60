// The database as JSON, every section in file order with a stable key order; type codes also in hex.
#pragma once

#include <nlohmann/json.hpp>

#include "database.h"

namespace brix {

nlohmann::ordered_json DatabaseToJson(const Database& db);

}  // namespace brix
