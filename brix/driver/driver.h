// The command-line driver: option table, usage text, version banner and the result protocol.
#pragma once

#include <iosfwd>

namespace brix {

enum class Job {
  kNone,
  kVersion,
  kTargetInfo,
  kL1Trace,
  kL1Validation,
  kPsTrace,
  kGlobalVar,
  kUnionTag,
  kCustomInfo,
  kAppInfo,
  kSplitSystem,
  kTraceCount,
  kScreenId,
  kSign,
  kDump,
};

// The job that `option` selects by exact, case-sensitive comparison with the listed forms.
Job FindJob(const char* option);

void PrintUsage(std::ostream& out);
void PrintVersion(std::ostream& out);

// Sets up the console streams: standard error unit-buffered and tied to standard output.
// False when they cannot be used.
bool SetUpConsole();

// Runs the job that argv[1] selects and returns the process exit status.
int Dispatch(int argc, char** argv);

}  // namespace brix
