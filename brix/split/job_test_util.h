// Helpers of the job tests in this folder: the files of host/test_files.h, writing a file, and a job run
// with both standard streams captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace brix::testing {

using host::FileBytes;
using host::FileText;
using host::TempDir;

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct JobRun {
  int code = 0;
  std::string out, err;
};

// Calls a job entry with `args` as its argument vector (program name and option first).
inline JobRun RunJob(int (*job)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  JobRun run;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run.code = job(static_cast<int>(argv.size()), argv.data());
  run.out = ::testing::internal::GetCapturedStdout();
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

}  // namespace brix::testing
