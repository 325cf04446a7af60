// Option dispatch, usage and version texts, and the result protocol of jobs.
#include "driver.h"

#include <cstring>
#include <iostream>

#include "jobs.h"

namespace brix {
namespace {

// One accepted command-line form and the job it selects.
struct Option {
  const char* form;
  Job job;
};

// In order of testing; only these exact forms are accepted.
constexpr Option kOptions[] = {
    {"-v", Job::kVersion},         {"-V", Job::kVersion},        {"-c", Job::kTargetInfo},
    {"-C", Job::kTargetInfo},      {"-l1", Job::kL1Trace},       {"-L1", Job::kL1Trace},
    {"-l1v", Job::kL1Validation},  {"-L1V", Job::kL1Validation}, {"-L1v", Job::kL1Validation},
    {"-l1V", Job::kL1Validation},  {"-ps", Job::kPsTrace},       {"-PS", Job::kPsTrace},
    {"-Ps", Job::kPsTrace},        {"-pS", Job::kPsTrace},       {"-gv", Job::kGlobalVar},
    {"-GV", Job::kGlobalVar},      {"-Gv", Job::kGlobalVar},     {"-gV", Job::kGlobalVar},
    {"-un", Job::kUnionTag},       {"-UN", Job::kUnionTag},      {"-Un", Job::kUnionTag},
    {"-uN", Job::kUnionTag},       {"-cm", Job::kCustomInfo},    {"-CM", Job::kCustomInfo},
    {"-Cm", Job::kCustomInfo},     {"-cM", Job::kCustomInfo},    {"-ap", Job::kAppInfo},
    {"-AP", Job::kAppInfo},        {"-Ap", Job::kAppInfo},       {"-aP", Job::kAppInfo},
    {"-ss", Job::kSplitSystem},    {"-SS", Job::kSplitSystem},   {"-Ss", Job::kSplitSystem},
    {"-sS", Job::kSplitSystem},    {"-rle", Job::kTraceCount},   {"-RLE", Job::kTraceCount},
    {"-src", Job::kScreenId},      {"-SRC", Job::kScreenId},     {"-sign", Job::kSign},
    {"-SIGN", Job::kSign},         {"-dump", Job::kDump},        {"-DUMP", Job::kDump},
};

// Printed one row per line. UsageTest compares this output byte for byte, so any change here must
// also change that test.
constexpr const char* kUsage[] = {
    "Usage: ",
    "",
    "0. Show version information.",
    "Brix -v",
    "1. Generate information from target source code.",
    "Brix -c C_Header_Fil Target_Conf_File Pc_Conf_File Output_File enum_File",
    "",
    "4. Generate protocol and system trace information.",
    "Brix -PS Output_File Info_File PS_Script_Directory PS_TRC_H",
    "",
    "5. Generate global variable information.",
    "Brix -gv Output_File Info_File GV_Directory GV_C",
    "",
    "6. Generate union tag information.",
    "Brix -un Output_File Info_File UnionTag_File",
    "",
    "7. Generate custom system information.",
    "Brix -cm Output_File Info_File Custom_C_Header_File enum_File",
    "",
    "8. Generate MMI AP system information.",
    "Brix -ap Output_File Info_File Custom_C_Header_File enum_File",
    "",
};

// kCustomInfo and kAppInfo share CustomInfoJob with modes 0 and 1. Dispatch handles kNone and
// kVersion before calling this; -1 for them would otherwise mean the usage text.
int RunJob(Job job, int argc, char** argv) {
  switch (job) {
    case Job::kTargetInfo: return TargetInfoJob(argc, argv);
    case Job::kL1Trace: return L1TraceJob(argc, argv);
    case Job::kL1Validation: return L1ValidationJob(argc, argv);
    case Job::kPsTrace: return PsTraceJob(argc, argv);
    case Job::kGlobalVar: return GlobalVarJob(argc, argv);
    case Job::kUnionTag: return UnionTagJob(argc, argv);
    case Job::kCustomInfo: return CustomInfoJob(argc, argv, 0);
    case Job::kAppInfo: return CustomInfoJob(argc, argv, 1);
    case Job::kSplitSystem: return SplitSystemJob(argc, argv);
    case Job::kTraceCount: return TraceCountJob(argc, argv);
    case Job::kScreenId: return ScreenIdJob(argc, argv);
    case Job::kSign: return SignJob(argc, argv);
    case Job::kDump: return DumpJob(argc, argv);
    case Job::kNone:
    case Job::kVersion: break;
  }
  return -1;
}

}  // namespace

Job FindJob(const char* option) {
  if (option == nullptr) return Job::kNone;
  // Linear scan of the table; the first exact match wins. A null option gives kNone.
  for (const Option& o : kOptions) {
    if (std::strcmp(option, o.form) == 0) return o.job;
  }
  return Job::kNone;
}

void PrintUsage(std::ostream& out) {
  // std::endl flushes after each row.
  for (const char* row : kUsage) out << row << std::endl;
}

void PrintVersion(std::ostream& out) {
  out << "Brix version 4.0 (information file version 4, revision 0)" << std::endl;
  out << "Copyright (C) the Brix developers. All rights reserved." << std::endl;
}

bool SetUpConsole() {
  // unitbuf flushes standard error after every output operation, and the tie flushes standard
  // output before each error write, so the two streams keep their order on a shared console.
  std::cerr.setf(std::ios::unitbuf);
  std::cerr.tie(&std::cout);
  return std::cout.good() && std::cerr.good();
}

// Maps outcomes to exit statuses. No option prints usage and returns -1. Version prints the banner
// and returns 1. An unknown option prints usage and returns 1. A job result of -1 prints usage and
// gives 1, and -2 gives 1 without usage. Any other result passes through, for example 3 stays 3
// and -3 stays -3.
int Dispatch(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(std::cout);
    return -1;
  }
  const Job job = FindJob(argv[1]);
  // The version check ignores any further arguments, and the run still ends with status 1.
  if (job == Job::kVersion) {
    PrintVersion(std::cout);
    return 1;
  }
  if (job == Job::kNone) {
    PrintUsage(std::cout);
    return 1;
  }
  const int result = RunJob(job, argc, argv);
  if (result == -1) {
    PrintUsage(std::cout);
    return 1;
  }
  if (result == -2) return 1;
  return result;
}

}  // namespace brix
