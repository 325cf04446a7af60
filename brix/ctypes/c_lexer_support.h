// Token values of the C declaration scanner: identifier classification and constants.
#pragma once

#include <cstddef>

#include "c_grammar.hpp"
#include "const_value.h"
#include "parse_context.h"

namespace brix {

// Decides whether an identifier is offered to the grammar as IDENTIFIER or TYPE_NAME, from the
// position after "(", the symbol table and the grammar's flags; sets the token value.
int ClassifyIdentifier(ParseContext& ctx, const char* text, size_t length, CDECL_YYSTYPE* value);
// An integer constant in base 8, 10 or 16 with its u/l suffixes.
ConstValue IntegerConstant(const char* text, size_t length, int base);
// A floating constant; an f suffix gives float, an l suffix long double (kept as a double).
ConstValue FloatConstant(const char* text, size_t length);
// A character constant with a backslash escape, e.g. '\x41'; bad escapes are reported and give 0.
ConstValue EscapeConstant(ParseContext& ctx, const char* text, size_t length);

}  // namespace brix
