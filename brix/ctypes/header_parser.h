// The header parse driver: turns one preprocessed C header into the records of a TypeDatabase.
//
// Entry point: TypeDatabase::ParseHeader(FILE*) (declared in type_database.h). It clears `errors`,
// prints "Start Parsing: HH:MM:SS" to standard output, runs the scanner and grammar over the file,
// and, when no error line was produced, stores the structures, unions, enums, enumerators and
// typedefs in two phases (printing "Phase 1: ..." and "Phase 2: ..."), checking that every referenced
// tag and typedef exists. It returns the number of lines in `errors`, which the caller prints; any
// non-zero count means the header was not read (or some records were dropped by the reference check).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "parse_context.h"

namespace brix {

// Runs the scanner and grammar over `file` with a context already Reset; messages go to the error
// list given to Reset. Returns the grammar's result (0 accepted). Used by ParseHeader and by tests
// that look at the working tables.
int RunDeclarationParser(ParseContext& ctx, std::FILE* file);

}  // namespace brix
