// The option table, the usage text and the result protocol.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "driver.h"
#include "driver_test_jobs.h"

namespace brix {
namespace {

// One option form and the job FindJob must return for it.
struct FormCase {
  const char* form;
  Job job;
};

class OptionTableTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(OptionTableTest, SelectsJob) { EXPECT_EQ(FindJob(GetParam().form), GetParam().job) << GetParam().form; }

// Every table form is listed with its job. The negative cases cover case mixes the table omits,
// surrounding spaces, extra characters, a bare word, the empty string and "-". Tests are named by
// index because the forms contain characters not allowed in test names.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionTableTest,
    ::testing::Values(
        FormCase{"-v", Job::kVersion}, FormCase{"-V", Job::kVersion}, FormCase{"-c", Job::kTargetInfo},
        FormCase{"-C", Job::kTargetInfo}, FormCase{"-l1", Job::kL1Trace}, FormCase{"-L1", Job::kL1Trace},
        FormCase{"-l1v", Job::kL1Validation}, FormCase{"-L1V", Job::kL1Validation},
        FormCase{"-L1v", Job::kL1Validation}, FormCase{"-l1V", Job::kL1Validation}, FormCase{"-ps", Job::kPsTrace},
        FormCase{"-PS", Job::kPsTrace}, FormCase{"-Ps", Job::kPsTrace}, FormCase{"-pS", Job::kPsTrace},
        FormCase{"-gv", Job::kGlobalVar}, FormCase{"-GV", Job::kGlobalVar}, FormCase{"-Gv", Job::kGlobalVar},
        FormCase{"-gV", Job::kGlobalVar}, FormCase{"-un", Job::kUnionTag}, FormCase{"-UN", Job::kUnionTag},
        FormCase{"-Un", Job::kUnionTag}, FormCase{"-uN", Job::kUnionTag}, FormCase{"-cm", Job::kCustomInfo},
        FormCase{"-CM", Job::kCustomInfo}, FormCase{"-Cm", Job::kCustomInfo}, FormCase{"-cM", Job::kCustomInfo},
        FormCase{"-ap", Job::kAppInfo}, FormCase{"-AP", Job::kAppInfo}, FormCase{"-Ap", Job::kAppInfo},
        FormCase{"-aP", Job::kAppInfo}, FormCase{"-ss", Job::kSplitSystem}, FormCase{"-SS", Job::kSplitSystem},
        FormCase{"-Ss", Job::kSplitSystem}, FormCase{"-sS", Job::kSplitSystem}, FormCase{"-rle", Job::kTraceCount},
        FormCase{"-RLE", Job::kTraceCount}, FormCase{"-src", Job::kScreenId}, FormCase{"-SRC", Job::kScreenId},
        FormCase{"-sign", Job::kSign}, FormCase{"-SIGN", Job::kSign}, FormCase{"-dump", Job::kDump},
        FormCase{"-DUMP", Job::kDump},
        // Forms the table does not list.
        FormCase{"-Sign", Job::kNone}, FormCase{"-Rle", Job::kNone}, FormCase{"-SrC", Job::kNone},
        FormCase{"-L1V ", Job::kNone}, FormCase{"-c ", Job::kNone}, FormCase{" -c", Job::kNone},
        FormCase{"-l1v-", Job::kNone}, FormCase{"-Dump", Job::kNone}, FormCase{"c", Job::kNone},
        FormCase{"-x", Job::kNone}, FormCase{"", Job::kNone}, FormCase{"-", Job::kNone}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Pins the whole usage text, including the blank rows and the final empty row's line feed.
TEST(UsageTest, TextToTheByte) {
  std::ostringstream out;
  PrintUsage(out);
  EXPECT_EQ(out.str(),
            "Usage: \n"
            "\n"
            "0. Show version information.\n"
            "Brix -v\n"
            "1. Generate information from target source code.\n"
            "Brix -c C_Header_Fil Target_Conf_File Pc_Conf_File Output_File enum_File\n"
            "\n"
            "4. Generate protocol and system trace information.\n"
            "Brix -PS Output_File Info_File PS_Script_Directory PS_TRC_H\n"
            "\n"
            "5. Generate global variable information.\n"
            "Brix -gv Output_File Info_File GV_Directory GV_C\n"
            "\n"
            "6. Generate union tag information.\n"
            "Brix -un Output_File Info_File UnionTag_File\n"
            "\n"
            "7. Generate custom system information.\n"
            "Brix -cm Output_File Info_File Custom_C_Header_File enum_File\n"
            "\n"
            "8. Generate MMI AP system information.\n"
            "Brix -ap Output_File Info_File Custom_C_Header_File enum_File\n"
            "\n");
}

// The result the stub job returns, the exit status Dispatch must give, and whether the output must
// begin with the usage text.
struct ProtocolCase {
  int job_result;
  int exit_status;
  bool usage;
};

class ResultProtocolTest : public ::testing::TestWithParam<ProtocolCase> {};

// Runs -gv against the stub with the injected result, then checks the status, the presence of
// usage, and that the stub received argc and the very same argv pointer.
TEST_P(ResultProtocolTest, MapsJobResult) {
  testing::g_next_result = GetParam().job_result;
  char prog[] = "brix", opt[] = "-gv", arg[] = "x";
  char* argv[] = {prog, opt, arg, nullptr};
  ::testing::internal::CaptureStdout();
  const int status = Dispatch(3, argv);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, GetParam().exit_status);
  // rfind from position 0 works as a starts-with test.
  EXPECT_EQ(out.rfind("Usage: \n", 0) == 0, GetParam().usage);
  EXPECT_EQ(testing::g_last_call.job, "gv");
  EXPECT_EQ(testing::g_last_call.argc, 3);
  EXPECT_EQ(testing::g_last_call.argv, argv);
}

// Covers each branch of the protocol: 0 and 3 pass through; -1 becomes 1 with usage; -2 becomes 1
// without usage; -3 passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Results, ResultProtocolTest,
                         ::testing::Values(ProtocolCase{0, 0, false}, ProtocolCase{3, 3, false},
                                           ProtocolCase{-1, 1, true}, ProtocolCase{-2, 1, false},
                                           ProtocolCase{-3, -3, false}));

TEST(DispatchTest, ModesVersionAndMissingOption) {
  testing::g_next_result = 0;
  char prog[] = "brix", cm[] = "-cM", ap[] = "-Ap", v[] = "-v", extra[] = "extra", bad[] = "-x";
  char* with_cm[] = {prog, cm, nullptr};
  // Both option spellings reach CustomInfoJob; the recorded mode tells them apart: 0 for -cM and 1
  // for -Ap.
  EXPECT_EQ(Dispatch(2, with_cm), 0);
  EXPECT_EQ(testing::g_last_call.mode, 0);
  char* with_ap[] = {prog, ap, nullptr};
  EXPECT_EQ(Dispatch(2, with_ap), 0);
  EXPECT_EQ(testing::g_last_call.mode, 1);

  // Cleared so that the empty job name checked after the version run proves no job was called.
  testing::g_last_call = {};
  char* version[] = {prog, v, extra, nullptr};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Dispatch(3, version), 1);
  const std::string banner = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(banner.find("Brix version"), std::string::npos);
  EXPECT_EQ(testing::g_last_call.job, "");

  char* none[] = {prog, nullptr};
  ::testing::internal::CaptureStdout();
  // With only the program name the status is -1, unlike the 1 returned for an unknown option.
  EXPECT_EQ(Dispatch(1, none), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Usage: \n", 0), 0u);
  char* unknown[] = {prog, bad, nullptr};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Dispatch(2, unknown), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Usage: \n", 0), 0u);
  // Still empty from the reset above, so the unknown option ran no job either.
  EXPECT_EQ(testing::g_last_call.job, "");
}

TEST(ConsoleTest, ErrorStreamIsTiedAndUnbuffered) {
  // Changes the process-wide stream state for every test that runs afterwards.
  ASSERT_TRUE(SetUpConsole());
  EXPECT_EQ(std::cerr.tie(), &std::cout);
  EXPECT_TRUE(std::cerr.flags() & std::ios::unitbuf);
}

}  // namespace
}  // namespace brix
