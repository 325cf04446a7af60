// A database with at least one record in every section, for the tests of this folder.
#pragma once

#include "database.h"

namespace brix::testing {

Database SampleDatabase();

}  // namespace brix::testing
