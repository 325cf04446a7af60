// Runs the generated global-variable scanner and grammar over one definition file.
#pragma once

#include <cstdio>

#include "gv_context.h"

namespace brix {

// Reads `file` to its end with `context` (already Reset). Returns 0, or non-zero after a syntax
// error, which ends the parse (the error has been reported through the context).
int ParseGvFile(GvContext& context, std::FILE* file);

}  // namespace brix
