// Whether two databases describe the same identifiers, as the split-system job requires.
#pragma once

#include "database.h"

namespace brix {

// Compares the module and SAP tables, the global variables, the target message ids and both union-tag
// tables, in that order; prints the line for the first difference on standard output and returns false.
bool CompareDatabases(const Database& a, const Database& b);

}  // namespace brix
