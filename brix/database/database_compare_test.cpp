// Comparison of two databases: each difference and the line it prints.
#include "database_compare.h"

#include <gtest/gtest.h>

#include <functional>

#include "sample_database.h"

namespace brix {
namespace {

// One change made to the second of two equal sample databases, and the exact output it must cause.
struct CompareCase {
  const char* name;
  std::function<void(Database&)> change;
  const char* lines;  // empty: the databases still compare equal
};

class CompareTest : public ::testing::TestWithParam<CompareCase> {};

// The sample is built twice, so a stays unchanged while b is edited.
TEST_P(CompareTest, FindsFirstDifference) {
  const Database a = testing::SampleDatabase();
  Database b = testing::SampleDatabase();
  GetParam().change(b);
  ::testing::internal::CaptureStdout();
  const bool same = CompareDatabases(a, b);
  // The whole standard output must equal the expected lines, so any extra line fails the case.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().lines);
  // The databases count as equal exactly when nothing was printed.
  EXPECT_EQ(same, std::string(GetParam().lines).empty());
}

// Each case is named by its name field, so a failure shows which change caused it.
INSTANTIATE_TEST_SUITE_P(
    Changes, CompareTest,
    ::testing::Values(
        CompareCase{"same", [](Database&) {}, ""},
        CompareCase{"message_record_only",
                    [](Database& b) { b.target_types.messages[5].size = 1; }, ""},
        CompareCase{"module_flags_only", [](Database& b) { b.module_table.modules[3].flag2 = 9; }, ""},
        CompareCase{"module_name", [](Database& b) { b.module_table.modules[3].name = "X"; },
                    "The Module id didn't match.\n"},
        CompareCase{"module_count", [](Database& b) { b.module_table.modules[4].name = "MOD_X"; },
                    "The Module id didn't match.\n"},
        CompareCase{"sap_id",
                    [](Database& b) {
                      // Moves the SAP record from key 9 to key 10; the count stays the same and
                      // only the key differs.
                      b.module_table.saps[10] = b.module_table.saps[9];
                      b.module_table.saps.erase(9);
                    },
                    "The Sap id didn't match.\n"},
        CompareCase{"gv_flag", [](Database& b) { b.global_vars["g_x"].flag = 0; },
                    "Global Variable Database didn't match.\n"},
        CompareCase{"gv_module", [](Database& b) { b.global_vars["g_x"].module_id = 7; },
                    "Global Variable Database didn't match.\n"},
        CompareCase{"gv_name",
                    [](Database& b) {
                      // Moves the same record under another name, so only the key of the global
                      // variable differs.
                      b.global_vars["g_y"] = b.global_vars["g_x"];
                      b.global_vars.erase("g_x");
                    },
                    "Global Variable Database didn't match.\n"},
        CompareCase{"msg_count", [](Database& b) { b.target_types.messages.erase(5); },
                    "The size of Msg IDs didn't match!\nThe msg Database didn't match.\n"},
        CompareCase{"msg_id",
                    [](Database& b) {
                      // Moves message 5 to id 6, so the walk pairs 5 against 6 and prints that
                      // pair.
                      b.target_types.messages[6] = b.target_types.messages[5];
                      b.target_types.messages.erase(5);
                    },
                    "Msgid: 5 vs 6 didn't match\nThe msg Database didn't match.\n"},
        CompareCase{"pc_messages_ignored", [](Database& b) { b.pc_types.messages.clear(); }, ""},
        CompareCase{"union_tag_field",
                    [](Database& b) { b.union_tags[{"S", "u"}].tag_field = "other"; },
                    "unionTag Database didn't match.\n"},
        CompareCase{"union_case_tag_field",
                    [](Database& b) {
                      // The tag field is part of the map key; editing it in place would leave the
                      // key unchanged, so the case is taken out, changed and inserted again under
                      // its new key.
                      UnionTagCase c = b.union_tag_fields.begin()->second;
                      b.union_tag_fields.erase(b.union_tag_fields.begin());
                      c.tag_field = "tah";
                      b.AddUnionTagCase(c);
                    },
                    "unionTag Database didn't match.\n"},
        CompareCase{"union_case_member",
                    [](Database& b) { b.union_tag_fields.begin()->second.member = "two"; },
                    "unionTag Database didn't match.\n"},
        // The module table is compared first.
        CompareCase{"first_difference_wins",
                    [](Database& b) {
                      // Two differences at once; only the module line is printed, because the
                      // comparison returns at the first difference.
                      b.module_table.modules[3].name = "X";
                      b.global_vars.clear();
                    },
                    "The Module id didn't match.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brix
