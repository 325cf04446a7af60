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

// The operation of a "#pragma pack" line, `text` being what follows "pack": (), (N), (push),
// (push, N) or (pop), N one of 1, 2, 4, 8, 16. Other forms are reported and give kPackIgnored.
enum PackOp : int { kPackIgnored = 0, kPackSet = 1, kPackPush = 2, kPackPop = 3 };
ConstValue PackPragma(ParseContext& ctx, const char* text, size_t length);
// The operation and alignment of a value made by PackPragma.
inline PackOp PackOpOf(int64_t code) { return static_cast<PackOp>((code >> 8) & 0xFF); }
inline uint32_t PackAlignOf(int64_t code) { return static_cast<uint32_t>(code & 0xFF); }

}  // namespace brix
