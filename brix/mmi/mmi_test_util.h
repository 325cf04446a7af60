// Test helpers of the MMI jobs: a fixture with a fresh temporary folder per test, and a job run with
// its standard streams captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"

namespace brix::mmi_test {

// Runs `job` with `args` (program name and option included) and returns its result; the streams go to
// `out` and `err`.
inline int RunJob(const std::function<int(int, char**)>& job, std::vector<std::string> args, std::string& out,
                  std::string& err) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int result = job(static_cast<int>(argv.size()), argv.data());
  out = ::testing::internal::GetCapturedStdout();
  err = ::testing::internal::GetCapturedStderr();
  return result;
}

using host::FileBytes;
using host::FileText;

// Each test gets its own empty folder, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a file below the folder (creating its folders) and returns its path.
  std::string Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // A path below the folder, with the host's own separators (as the jobs join the names they list).
  std::string P(const std::string& relative) const { return (dir_ / relative).make_preferred().string(); }

  std::filesystem::path dir_;
};

}  // namespace brix::mmi_test
