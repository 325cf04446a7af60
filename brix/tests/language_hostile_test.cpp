// Hostile text through every small language: NUL bytes are bytes that no rule accepts, and long
// tokens and NUL runs cost time in proportion to their length.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gv_parser.h"
#include "l1_definition.h"
#include "l1v_validation.h"
#include "platform_config.h"
#include "ps_context.h"
#include "routing_file.h"
#include "test_files.h"
#include "union_tag_context.h"

namespace brix {
namespace {

using Run = std::function<int(const std::string& text)>;  // the number of error lines

Database& EmptyDatabase() {
  static Database db;
  return db;
}

template <typename Context, typename Parse>
int FromFile(const std::string& text, Context& ctx, Parse parse) {
  std::FILE* file = host::TextFile(text);
  EXPECT_NE(file, nullptr);
  parse(ctx, file);
  std::fclose(file);
  return ctx.error_count();
}

struct SmallLanguage {
  const char* name;
  Run run;
  std::string good;  // a text it accepts (empty: none without a database)
};

std::vector<SmallLanguage> SmallLanguages() {
  return {
      {"-un", [](const std::string& t) {
         UnionTagContext ctx;
         ctx.Reset(&EmptyDatabase(), nullptr);
         return FromFile(t, ctx, ParseUnionTagFile);
       }, "/* no declarations */ ;\n"},
      {"-ps", [](const std::string& t) {
         PsContext ctx;
         ctx.Reset(&EmptyDatabase(), nullptr);
         return FromFile(t, ctx, ParsePsFile);
       }, "int a; /* C text around the blocks */\n"},
      {"-gv", [](const std::string& t) {
         GvContext ctx;
         std::vector<std::string> list;
         ctx.Reset(&EmptyDatabase(), &list, nullptr);
         return FromFile(t, ctx, ParseGvFile);
       }, ""},
      {"-l1", [](const std::string& t) {
         L1Module module;
         l1::L1ModuleOptions options;
         TextPosition position;
         return l1::ParseL1Definition(t, "m.txt", position, module, options, nullptr);
       }, ""},
      {"-l1v", [](const std::string& t) {
         l1::ValidationPosition position;
         int validations = 0;
         return l1::ParseValidations(t, "v.l1v", position, EmptyDatabase(), nullptr, validations);
       }, ""},
      {"routing", [](const std::string& t) {
         std::map<uint32_t, ModuleInfo> modules;
         std::ostringstream err;
         return ParseRoutingFile(t, modules, err);
       }, "[MNT]\n"},
      {"platform configuration", [](const std::string& t) {
         std::FILE* file = host::TextFile(t);
         PlatformDescription d;
         std::ostringstream err;
         const int result = ReadPlatformConfig(file, d, err);
         std::fclose(file);
         return result != 0 ? 1 : 0;
       }, "INT_SIZE 4;\n"},
  };
}

TEST(HostileLanguageInput, ANulByteIsASyntaxErrorWhereverItStands) {
  for (const SmallLanguage& language : SmallLanguages()) {
    SCOPED_TRACE(language.name);
    if (!language.good.empty()) EXPECT_EQ(language.run(language.good), 0);
    // After the text it accepts, inside a comment, and alone: never the end of the input.
    EXPECT_GT(language.run(language.good + std::string(1, '\0') + "\n"), 0);
    EXPECT_GT(language.run(language.good + "/* " + std::string(3, '\0') + " */\n"), 0);
    EXPECT_GT(language.run(std::string(64, '\0')), 0);
  }
}

TEST(HostileLanguageInput, WhatFollowsANulByteIsNotIgnored) {
  // -un once took the NUL byte for the end of the file and accepted the declaration after it.
  UnionTagContext ctx;
  std::vector<std::string> errors;
  ctx.Reset(&EmptyDatabase(), [&](const std::string& line) { errors.push_back(line); });
  EXPECT_NE(FromFile(std::string(";\n", 2) + '\0' + "not a declaration\n", ctx, ParseUnionTagFile), 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"2: syntax error"}));
}

double BestCpuSeconds(const Run& run, const std::string& text) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const std::clock_t start = std::clock();
    run(text);
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

// The cost of a shape grows linearly with its size: four times the input within a generous factor of
// four times the processor time (best of three runs each); the quadratic scans gave 16 and more.
TEST(HostileLanguageInput, FourTimesTheInputCostsAtMostAboutFourTimesAsMuch) {
  struct Shape {
    const char* name;
    std::function<std::string(size_t)> make;
  };
  const std::vector<Shape> shapes = {
      {"a line of blanks", [](size_t n) { return std::string(n, ' ') + "\n"; }},
      {"a long name", [](size_t n) { return std::string(n, 'a') + "\n"; }},
      {"a long comment", [](size_t n) { return "/*" + std::string(n, 'c') + "*/\n"; }},
      {"a long quoted text", [](size_t n) { return "\"" + std::string(n, 'q') + "\"\n"; }},
      {"NUL bytes in a comment", [](size_t n) { return "/*" + std::string(n, '\0') + "*/\n"; }},
  };
  constexpr size_t kSmall = 1 << 20;
  for (const SmallLanguage& language : SmallLanguages()) {
    for (const Shape& shape : shapes) {
      const double small = BestCpuSeconds(language.run, shape.make(kSmall));
      const double large = BestCpuSeconds(language.run, shape.make(4 * kSmall));
      EXPECT_LE(large, 8 * small + 0.05) << language.name << ", " << shape.name << ": " << small << " s, then "
                                         << large << " s";
    }
  }
}

}  // namespace
}  // namespace brix
