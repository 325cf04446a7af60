// Helpers shared by the reader's tests: parse a text held in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "c_grammar.hpp"
#include "header_parser.h"
#include "parse_context.h"
#include "test_files.h"
#include "type_database.h"

namespace brix::testing {

// A 32-bit target: 4-byte int, long and pointers, 8-byte long long and double aligned to 4.
inline PlatformDescription Target32() {
  PlatformDescription d;
  d.char_size = 1, d.short_size = 2, d.int_size = 4, d.long_size = 4, d.long_long_size = 8;
  d.float_size = 4, d.double_size = 8, d.long_double_size = 8, d.pointer_size = 4;
  d.char_align = 1, d.short_align = 2, d.int_align = 4, d.long_align = 4, d.long_long_align = 4;
  d.float_align = 4, d.double_align = 4, d.long_double_align = 4, d.pointer_align = 4;
  d.max_align = 4, d.enum_mode = 1, d.default_enum_type = 8, d.platform_extra = 0;
  return d;
}

// A FILE reading `text` (the text must outlive it).
inline std::FILE* OpenText(const std::string& text) { return host::TextFile(text); }

struct Parsed {
  TypeDatabase db;
  int count = 0;
  std::string out;  // what the parse printed on standard output
};

inline Parsed ParseText(const std::string& text, const PlatformDescription& d = Target32()) {
  Parsed p;
  p.db.SetDescription(d);
  std::FILE* f = OpenText(text);
  ::testing::internal::CaptureStdout();
  p.count = p.db.ParseHeader(f);
  std::fflush(stdout);
  p.out = ::testing::internal::GetCapturedStdout();
  std::fclose(f);
  return p;
}

// Runs only the scanner and grammar; the context keeps the working tables for inspection.
struct RawParse {
  ParseContext ctx;
  std::vector<std::string> errors;
  std::vector<TracedToken> tokens;
  int result = 0;
};

inline void RunRaw(RawParse& r, const std::string& text, const PlatformDescription& d = Target32()) {
  r.ctx.Reset(&r.errors);
  std::FILE* f = OpenText(text);
  r.result = RunDeclarationParser(r.ctx, d, f, nullptr, &r.tokens);
  std::fclose(f);
}

}  // namespace brix::testing
