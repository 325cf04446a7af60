// Global-variable definitions against a small type model: every path form, the records they give,
// and every error line.
#include "gv_context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "global_var_job.h"
#include "reader_test_util.h"
#include "gv_parser.h"
#include "test_files.h"
#include "type_database.h"

namespace brix {
namespace {

// Layout on a 32-bit target packed to 4: inner_t 52 bytes (b at 4), node 60 (next at 4, in at 8),
// union u_val 52, top 136 (inner 4, head 56, alt 60, val 64, ptrs 116, ip 132).
constexpr const char* kHeader = R"(
typedef struct inner_s { short a; int b[3][4]; } inner_t;
struct node { int v; struct node *next; inner_t in; };
typedef struct node *node_ptr;
union u_val { char c; int i; inner_t in; };
struct top { char tag; inner_t inner; struct node *head; node_ptr alt; union u_val val;
             struct node *ptrs[4]; int *ip; };
typedef int my_int;
)";

// Each test starts with a 32-bit target whose types come from kHeader, and module 4 registered as
// "TASK_CC".
class GvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.target_types.SetDescription(testing::Target32());
    std::string header = kHeader;
    std::FILE* f = host::TextFile(header);
    // The assertion stops the test when the header does not parse.
    ASSERT_EQ(db_.target_types.ParseHeader(f), 0);
    std::fclose(f);
    db_.module_table.modules[4] = ModuleInfo{4, "TASK_CC"};
  }

  // Parses `text`; returns the parser's result, errors in errors_, stdout in out_.
  int Parse(std::string text) {
    GvContext context;
    // Error lines are collected rather than printed, so tests can compare them.
    context.Reset(&db_, &list_, [this](const std::string& line) { errors_.push_back(line); });
    std::FILE* f = host::TextFile(text);
    ::testing::internal::CaptureStdout();
    int result = ParseGvFile(context, f);
    // SetModule writes through printf, so stdout is flushed before the capture ends to keep
    // buffered output.
    std::fflush(stdout);
    out_ = ::testing::internal::GetCapturedStdout();
    std::fclose(f);
    // A parser failure is returned as it is. Otherwise the count of error lines is returned, so 0
    // means no line was reported.
    return result != 0 ? result : context.error_count();
  }

  Database db_;
  std::vector<std::string> list_;
  std::vector<std::string> errors_;
  std::string out_;
};

struct PathCase {
  const char* definition;
  uint32_t table_index;
  uint8_t flag;
  uint32_t offset;
  uint32_t size;
  std::vector<uint32_t> path;
};

// Expected numbers follow the layout above. `ptrs[1]->v` gives path {116 + 4}, and
// `alt->in.b[2][3]` gives offset 8 + 4 + 11 * 4 through `alt` at 60.
TEST_F(GvTest, EveryPathFormGivesTheViewersRecord) {
  const PathCase cases[] = {
      {"vars top \"\" { {g_top} V; };", 0, 0, 0, 136, {}},
      {"vars top[3] \"\" { {g_top3} V; };", 0, 0, 0, 408, {}},
      {"vars top \"\" { {g_tops[2/4]} V; };", 0, 0, 272, 136, {}},
      {"vars top \"\" { {g_grid[1/2][2/3]} V; };", 0, 0, 5 * 136, 136, {}},
      {"vars *top \"\" { {g_ptop} V; };", 0, 0, 0, 4, {}},
      {"vars top \"g_top.\" { {inner.b[1][2]} V; };", 0, 0, 4 + 4 + 6 * 4, 4, {}},
      {"vars top \"g_top.\" { {inner.b[1]} V; };", 0, 0, 4 + 4 + 16, 16, {}},
      {"vars top \"g_top.inner.\" { {a} V; };", 0, 0, 4, 2, {}},
      {"vars top \"g_ptop->\" { {tag} V; };", 0, 1, 0, 1, {}},
      {"vars *top \"g_ptop->\" { {inner.a} V; };", 0, 1, 4, 2, {}},
      {"vars top \"g_top.\" { {head->next->v} V; };", 0, 0, 0, 4, {56, 4}},
      {"vars top \"g_top.head->\" { {in.a} V; };", 0, 0, 8, 2, {56}},
      {"vars top \"g_top.\" { {alt->in.b[2][3]} V; };", 0, 0, 8 + 4 + 11 * 4, 4, {60}},
      {"vars top \"g_top.\" { {val.in.b[0][1]} V; };", 0, 0, 64 + 4 + 4, 4, {}},
      {"vars u_val \"g_u.\" { {i} V; };", 0, 0, 0, 4, {}},
      {"vars top \"g_top.\" { {ptrs[1]->v} V; };", 0, 0, 0, 4, {116 + 4}},
      {"vars top \"g_tops[3/8].\" { {inner.a} V; };", 0, 0, 4 + 3 * 136, 2, {}},
      {"vars top \"g_tops[3/8].\" { {head->v} V; };", 0, 0, 0, 4, {56 + 3 * 136}},
      {"vars top \"g_ptrs[2/4]->\" { {tag} V; };", 0, 0, 0, 1, {8}},
      {"vars top \"g_ptrs[2/4]->\" { {head->v} V; };", 0, 0, 0, 4, {8, 56}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.definition);
    // State is cleared per case, so "V" is never a redefinition and each first component takes
    // list index 0.
    db_.global_vars.clear();
    list_.clear();
    errors_.clear();
    ASSERT_EQ(Parse(c.definition), 0) << (errors_.empty() ? "" : errors_[0]);
    const GvRecord& r = db_.global_vars.at("V");
    EXPECT_EQ(r.table_index, c.table_index);
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.size, c.size);
    EXPECT_EQ(r.path, c.path);
    // No case names a module, so the id keeps the value EndDefinition sets.
    EXPECT_EQ(r.module_id, 0xFFFFFFFFu);
  }
}

// The module applies only to the first definition. The hexadecimal subscript is listed in decimal
// as "g_tab[3/8]", so C lies at 3 * 4 = 12. The third definition gets a new "g_top" entry at index
// 2 rather than reusing index 0.
TEST_F(GvTest, RecordsCarryModuleTypeAndTheirOwnListEntry) {
  ASSERT_EQ(Parse("# 1 \"vars.c\"\nVars TASK_CC top \"g_top.\" { {inner} A; {head} B; };\n"
                  "VARS my_int \"\" { {g_tab[0x3/8]} C; } ;; -\"\"\n"
                  "vars top \"g_top.\" { {tag} D; };"),
            0);
  EXPECT_EQ(out_, "gv Parser: Current Module TASK_CC, 4\n");
  EXPECT_EQ(list_, (std::vector<std::string>{"g_top", "g_tab[3/8]", "g_top"}));
  const GvRecord& a = db_.global_vars.at("A");
  EXPECT_EQ(a.module_id, 4u);
  EXPECT_EQ(a.field.type_name, "inner_t");
  EXPECT_EQ(a.size, 52u);
  EXPECT_EQ(db_.global_vars.at("B").field.type & typecode::kPointerMask, 1u);
  const GvRecord& c = db_.global_vars.at("C");
  EXPECT_EQ(c.module_id, 0xFFFFFFFFu);
  EXPECT_EQ(c.table_index, 1u);
  EXPECT_EQ(c.offset, 12u);
  EXPECT_EQ(c.field.name, "my_int");
  EXPECT_EQ(db_.global_vars.at("D").table_index, 2u);
}

TEST_F(GvTest, EveryMessage) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"vars NOPE top \"\" { {g} V; };", "Invalid Module Name"},
      {"vars nope \"g.\" { {a} V; };", "nope is not found in base database."},
      {"vars top \"\" { {g} V; }; vars top \"\" { {h} V; };", "V is redefined."},
      {"vars nope \"\" { {g} V; };", "g is not a real global variable"},
      {"vars top \"\" { {g.tag} V; };", "g.tag: Syntax Error. Use in . -> in real global variable"},
      {"vars top \"\" { {g[4/4]} V; };", "g[4/4] Syntax Error"},
      {"vars top \"\" { {g[1]} V; };", "g[1] Syntax Error, please provide array dimensions."},
      {"vars top \"g.\" { {nothing} V; };", "g.nothing is not a correct variable specifier"},
      {"vars top \"g.\" { {inner.b[3][0]} V; };", "g.inner.b[3][0] is not a correct variable specifier"},
      {"vars top \"g.\" { {inner.b[0][0][0]} V; };", "g.inner.b[0][0][0] is not a correct variable specifier"},
      {"vars top \"g.\" { {ip->x} V; };", "g.ip->x is not a correct variable specifier"},
      {"vars top \"g.\" { {tag.x} V; };", "g.tag.x is not a correct variable specifier"},
      {"vars *top \"g.\" { {tag} V; };", "g.tag is not a correct variable specifier"},
      {"vars node_ptr \"g.\" { {v} V; };", "The base structure of g.v is not defined"},
      {"vars top \"g[1].\" { {tag} V; };", "g[1].tag Syntax Error, please provide array dimensions."},
      {"vars top \"g.\" { {tag} V };", "syntax error"},
      {"vars top \"g.\" { };", "syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    db_.global_vars.clear();
    errors_.clear();
    // The last error line is compared, after any earlier lines the same text produced.
    EXPECT_NE(Parse(c.text), 0);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.back(), std::string("\"\", line 1: brix error: column ") +
                                  errors_.back().substr(errors_.back().find("column ") + 7,
                                                        errors_.back().find(':', errors_.back().find("column ")) -
                                                            errors_.back().find("column ") - 7) +
                                  ": Incorrect format, " + c.error);
  }
}

TEST_F(GvTest, ErrorLinesFollowMarkersAndColumns) {
  // The line counts from the marker's physical line; a tab moves the column to a multiple of 4; the
  // member is resolved once the token after its terminator is read.
  Parse("vars top \"g.\" { {tag} A; };\n# 7 \"dir\\defs.c\" 2\n\n\tvars top \"g.\" { {x} B; };\n");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0],
            "\"\"dir\\defs.c\"\", line 2: brix error: column 28: Incorrect format, g.x is not a correct variable "
            "specifier");
}

TEST(GvSourceTest, TableOfTheListedVariables) {
  std::string path = ::testing::TempDir() + "/gv_source_test.c";
  // Subscripts are cut from list entries, so "g_tab[3/8]" appears as `g_tab`.
  ASSERT_TRUE(WriteGvSource(path, {"g_top", "g_tab[3/8]"}));
  std::FILE* f = std::fopen(path.c_str(), "r");
  char buffer[512] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n),
            "extern g_top;\nextern g_tab;\n\nunsigned int gvTBL_size = 2;\nvoid *gvTBL[] = {\n\t\t&(g_top),\n"
            "\t\t&(g_tab),\n};\n");
  // Writing the same path again replaces the earlier contents. Only the `n` bytes read are
  // compared, so the buffer's earlier data does not matter.
  ASSERT_TRUE(WriteGvSource(path, {}));
  f = std::fopen(path.c_str(), "r");
  n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buffer, n), "\nunsigned int gvTBL_size = 0;\nvoid *gvTBL[];\n");
}

}  // namespace
}  // namespace brix
