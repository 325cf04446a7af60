// The format sub-language of protocol-stack traces, scanned in three modes: text, conversion and
// after-backslash.
#include "ps_format.h"

#include <cstdio>
#include <cstring>

namespace brix {
namespace {

// Cap on the display text: append drops every character past 512, while the scan and the argument
// list go on to the end of the format.
constexpr size_t kMaxDisplayText = 512;

// kText copies characters into the display text; kConversion reads flags, width and the type
// letter after a "%"; kBackslash follows a single backslash, where a second backslash or a
// quotation mark is kept as a literal.
enum class Mode { kText, kConversion, kBackslash };

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The conversion being read after a "%".
struct Conversion {
  PsArgSpec spec;
  bool half = false;   // "h"
  // Decides whether an escape, a "%" or the end of input inside the conversion is a syntax error;
  // a conversion with nothing read yet is simply abandoned.
  bool items = false;  // a flag or a width was seen
  // Set by the first nonzero digit; after it, "0" extends the width and the flag characters are no
  // longer accepted as flags.
  bool in_width = false;
};

}  // namespace

// Maps the codes ParsePsFormat assigns to byte counts: code 8 counts 0, and any code not listed,
// including the placeholder 7, takes int_size.
uint32_t PsArgSize(uint32_t type, const PsTypeSizes& sizes) {
  switch (type) {
    case 0: case 9: case 15: return sizes.char_size;
    case 8: return 0;
    case 10: case 11: case 12: case 13: case 14: case 16: return sizes.short_size;
    default: return sizes.int_size;
  }
}

bool ParsePsFormat(const std::string& format, PsTrace& trace, const PsTypeSizes& sizes,
                   const TypeDatabase& types, int& line_breaks) {
  std::string text;
  auto append = [&text](char c) {
    if (text.size() < kMaxDisplayText) text += c;
  };
  auto fail = [] {
    std::printf("%s\r\n", "syntax error");
    return false;
  };
  // Only the count is reset; trace.args and trace.argument_bytes are appended to, so the caller
  // starts them empty.
  line_breaks = 0;
  Mode mode = Mode::kText;
  Conversion conv;

  const size_t n = format.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = format[i];
    // The "\n" and "\t" escapes are handled before the mode: they end any conversion or pending
    // backslash. For example, "%\n" leaves "%" and a newline with no argument, while "%5\n" fails
    // because a width was read.
    if (c == '\\' && i + 1 < n && (format[i + 1] == 'n' || format[i + 1] == 't')) {
      if (mode == Mode::kConversion && conv.items) return fail();
      append(format[i + 1] == 'n' ? '\n' : '\t');
      if (format[i + 1] == 'n') ++line_breaks;
      mode = Mode::kText;
      ++i;
      continue;
    }
    if (c == '\n') continue;
    if (mode == Mode::kConversion) {
      // The opening "%" was already appended, so "%%" leaves "%%" in the display text and adds no
      // argument.
      if (c == '%') {
        if (conv.items) return fail();
        append('%');
        mode = Mode::kText;
      } else if (c == '\\') {
        if (conv.items) return fail();
        mode = Mode::kBackslash;
      } else if (c == ' ' || c == '"') {
        // blanks and quotation marks between the items of a conversion are ignored
      } else if (!conv.in_width && std::strchr("-+#0h", c)) {
        conv.items = true;
        if (c == '-') conv.spec.left_justify = 1;
        if (c == '+') conv.spec.plus = 1;
        if (c == '#') conv.spec.alternate = 1;
        if (c == '0') conv.spec.zero_pad = 1;
        if (c == 'h') conv.half = true;
      } else if (c >= '0' && c <= '9' && (conv.in_width || c != '0')) {
        conv.items = true;
        conv.in_width = true;
        // The width is built in 64 bits and saturates at 0xFFFFFFFF; for "%12d" it goes 1, then
        // 12.
        uint64_t width = static_cast<uint64_t>(conv.spec.width) * 10 + static_cast<uint64_t>(c - '0');
        conv.spec.width = width > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(width);
      } else {
        // Any other character ends the conversion. With "h", the integer letters take the short
        // codes 10 to 14, and an unknown letter fails.
        uint32_t code = 7;
        switch (c) {
          case 'c': code = 0; break;
          case 'd': case 'i': code = conv.half ? 10 : 1; break;
          case 'u': code = conv.half ? 11 : 2; break;
          case 'o': code = conv.half ? 12 : 3; break;
          case 'X': code = conv.half ? 13 : 4; break;
          case 'x': case 'p': code = conv.half ? 14 : 5; break;
          case 's': code = 8; break;
          case 'B': case 'b': code = 9; break;
          case 'M': code = 6; break;
          default: return fail();
        }
        // The enum name is every name character after "M", and i moves to its last one. One- and
        // two-byte enums get codes 15 and 16; others keep 6. An empty name skips the lookup but
        // still prints the warning.
        if (c == 'M') {
          size_t end = i + 1;
          while (end < n && IsNameChar(format[end])) ++end;
          conv.spec.enum_type = format.substr(i + 1, end - i - 1);
          i = end - 1;
          const EnumInfo* e = conv.spec.enum_type.empty() ? nullptr : types.FindEnum(conv.spec.enum_type);
          if (e && e->size == 1) {
            code = 15;
          } else if (e && e->size == 2) {
            code = 16;
          } else if (!e && conv.spec.enum_type != "mmi_screen_id_brix_enum") {
            std::printf("Warning: enum type %s is not in database\r\n", conv.spec.enum_type.c_str());
          }
        }
        const uint32_t bytes = PsArgSize(code, sizes);
        conv.spec.type = code;
        trace.args.push_back(conv.spec);
        trace.argument_bytes += bytes;
        mode = Mode::kText;
      }
      continue;
    }
    // Text and after-backslash modes.
    switch (c) {
      // Each "%" starts a fresh conversion whose type stays 7 until a letter is read.
      case '%':
        append('%');
        mode = Mode::kConversion;
        conv = Conversion();
        conv.spec.type = 7;
        break;
      case '\\':
        if (mode == Mode::kBackslash) {
          append('\\');
          mode = Mode::kText;
        } else {
          mode = Mode::kBackslash;
        }
        break;
      // Quotation marks are dropped unless escaped, and blanks are kept; either one ends backslash
      // mode.
      case '"':
      case ' ':
        if (mode == Mode::kBackslash || c == ' ') append(c);
        mode = Mode::kText;
        break;
      default:
        append(c);
        break;
    }
  }
  // Ending inside a conversion after a flag or width fails; otherwise display_text is replaced.
  if (mode == Mode::kConversion && conv.items) return fail();
  trace.display_text = std::move(text);
  return true;
}

}  // namespace brix
