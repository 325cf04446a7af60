// Identifier classification and constant values for the C declaration scanner.
#include "c_lexer_support.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

// If the previous token was "(", the identifier is looked up first. An unknown name is an
// IDENTIFIER and a typedef is a TYPE_NAME. Inside brackets or a constant expression any other
// symbol is an IDENTIFIER. Outside them it is reported as "Symbol redefined." and then classified
// by the general rules below. after_paren is cleared on first use, so it affects only this one
// token.
int ClassifyIdentifier(ParseContext& ctx, const char* text, size_t length, CDECL_YYSTYPE* value) {
  Name* name = ctx.Intern(std::string_view(text, length));
  value->name = name;
  if (ctx.after_paren) {
    ctx.after_paren = false;
    const Binding* b = ctx.scopes.FindSymbol(name);
    if (!b) return IDENTIFIER;
    if (b->kind == kTypedefSymbol) return TYPE_NAME;
    if (ctx.in_brackets || ctx.const_expr) return IDENTIFIER;
    ctx.Report("Symbol redefined.");
  }
  if (ctx.const_expr) {
    // Inside a constant expression a declared object or enumerator is always an operand.
    const Binding* b = ctx.scopes.FindSymbol(name);
    // Binding kinds from kObjectSymbol upward count as operands, while a typedef name here falls
    // through to the type_seen rule.
    if (b && b->kind >= kObjectSymbol) return IDENTIFIER;
  }
  // Before a type specifier has been seen, any name is offered as a type name. This is why "U x;"
  // is reported as an undefined type.
  return ctx.type_seen ? IDENTIFIER : TYPE_NAME;
}

ConstValue IntegerConstant(const char* text, size_t length, int base) {
  uint16_t w = 0;
  bool long_seen = false;
  // Suffixes are read only from the last three characters, or from index 1 for short texts. For
  // "10UL", indices 1 to 3 give '0', 'U' and 'L', so the result is unsigned long. For "5LL" the
  // second L turns long into long long.
  const size_t from = length <= 2 ? 1 : length - 3;
  for (size_t i = from; i < length; ++i) {
    const char c = text[i];
    if (c == 'u' || c == 'U') {
      w |= word::kUnsigned;
    } else if (c == 'l' || c == 'L') {
      if (!long_seen) {
        w |= word::kLong;
        long_seen = true;
      } else {
        w = static_cast<uint16_t>((w & ~word::kLong) | word::kLongLong);
      }
    }
  }
  // When no size was given, int is added, so "7" is int and "7u" is unsigned int.
  if ((w & ~word::kUnsigned) == 0) w |= word::kInt;
  uint64_t v = 0;
  if (base == 16) {
    // Hex digits start after "0x" and stop at the first non-hex character, which is where the
    // suffix begins.
    for (size_t i = 2; i < length; ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else break;
      v = v * 16 + static_cast<uint64_t>(digit);
    }
  } else {
    // Octal and decimal digits stop at the suffix. For octal, the leading 0 simply adds nothing.
    // Values beyond 64 bits wrap modulo 2^64.
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(text[i] - '0');
  }
  return IntValue(w, static_cast<int64_t>(v));
}

ConstValue FloatConstant(const char* text, size_t length) {
  const std::string copy(text, length);
  // The token is copied because strtod needs a terminated string. strtod stops at the f or l
  // suffix.
  const double v = std::strtod(copy.c_str(), nullptr);
  const char last = length ? text[length - 1] : 0;
  if (last == 'f' || last == 'F') return FloatValue(word::kFloat, v);
  if (last == 'l' || last == 'L') return FloatValue(word::kLongDouble, v);
  return FloatValue(word::kDouble, v);
}

ConstValue EscapeConstant(ParseContext& ctx, const char* text, size_t length) {
  // text is ' \ body ' with a body of at least one character and no apostrophe.
  const std::string_view body(text + 2, length - 3);
  int value = -1;
  // Only \\, \n, \r and \t are recognised as single-letter escapes. Any other letter, such as \a,
  // is reported and yields 0.
  if (body.size() == 1) {
    switch (body[0]) {
      case '\\': value = 92; break;
      case 'n': value = 10; break;
      case 'r': value = 13; break;
      case 't': value = 9; break;
      default: break;
    }
  }
  auto all = [](std::string_view s, auto pred) { return !s.empty() && std::all_of(s.begin(), s.end(), pred); };
  auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  auto is_oct = [](char c) { return c >= '0' && c <= '7'; };
  // Hex and octal values keep only their low byte. '\x141' gives 0x41, and '\101' gives 65.
  if (value < 0 && body[0] == 'x' && all(body.substr(1), is_hex)) {
    unsigned v = 0;
    for (char c : body.substr(1)) v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    value = static_cast<int>(v & 0xFF);
  } else if (value < 0 && all(body, is_oct)) {
    unsigned v = 0;
    for (char c : body) v = v * 8 + static_cast<unsigned>(c - '0');
    value = static_cast<int>(v & 0xFF);
  }
  if (value < 0) {
    ctx.Report("Incorrect literal constant.");
    value = 0;
  }
  // The byte is read as signed char, so values 128 to 255 come out negative. For example, '\377'
  // gives -1.
  return IntValue(word::kChar, static_cast<signed char>(static_cast<unsigned char>(value)));
}

ConstValue PackPragma(ParseContext& ctx, const char* text, size_t length) {
  // The operation is stored from bit 8 upward and the alignment in the low byte. PackOpOf and
  // PackAlignOf take them apart again.
  auto code = [](PackOp op, uint32_t align) { return IntValue(word::kInt, (static_cast<int64_t>(op) << 8) | align); };
  auto trimmed = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  };
  std::string_view rest = trimmed(std::string_view(text, length));
  // A bare "#pragma pack" has no operand to read; gcc ignores it, and so did every header read before.
  if (rest.empty()) return code(kPackIgnored, 0);
  std::vector<std::string_view> args;
  // The operand must be one parenthesised list. Anything else falls through to the error below.
  bool ok = rest.size() >= 2 && rest.front() == '(' && rest.back() == ')';
  if (ok) {
    std::string_view inner = trimmed(rest.substr(1, rest.size() - 2));
    // The list is split at commas, and each argument is trimmed. "push, 2" gives "push" and "2".
    while (!inner.empty()) {
      const size_t comma = inner.find(',');
      args.push_back(trimmed(inner.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      inner = inner.substr(comma + 1);
    }
  }
  auto alignment = [](std::string_view s, uint32_t& n) {
    // Only these exact spellings are accepted as alignments, so "3", "02" and "32" are all
    // rejected.
    if (s == "1" || s == "2" || s == "4" || s == "8" || s == "16") {
      n = static_cast<uint32_t>(std::atoi(std::string(s).c_str()));
      return true;
    }
    return false;
  };
  uint32_t n = 0;
  if (ok && args.empty()) return code(kPackSet, 0);
  if (ok && args.size() == 1 && alignment(args[0], n)) return code(kPackSet, n);
  if (ok && args.size() == 1 && args[0] == "push") return code(kPackPush, 0);
  if (ok && args.size() == 2 && args[0] == "push" && alignment(args[1], n)) return code(kPackPush, n);
  if (ok && args.size() == 1 && args[0] == "pop") return code(kPackPop, 0);
  // Every unmatched form, such as "(3)", is reported and then ignored, so the current packing is
  // left as it was.
  ctx.Report("Incorrect #pragma pack.");
  return code(kPackIgnored, 0);
}

}  // namespace brix
