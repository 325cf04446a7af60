// The frame of database jobs: existence through the host, verification remembered for the seal,
// reading, the job's steps, and a write that never leaves a broken or half-written output behind.
#include "database_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "check_file.h"
#include "database_file.h"
#include "fake_host.h"
#include "sample_database.h"
#include "test_files.h"

namespace brix {
namespace {

namespace fs = std::filesystem;

class DatabaseJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    dir = temp.path();
    info = (dir / "in.db").string();
    output = (dir / "out.db").string();
    ASSERT_TRUE(WriteDatabaseFile(info, testing::SampleDatabase()));
    fake.AddFile(info);
    fake.AddDirectory((dir / "defs").string());
  }

  DatabaseJobSpec JobSettings() const {
    DatabaseJobSpec job;
    job.info_file = info;
    job.output_file = output;
    return job;
  }

  // Runs the frame with `steps` under the fake host, capturing both streams.
  int Run(const DatabaseJobSpec& job, const std::function<bool(Database&)>& steps) {
    host::ScopedHost scoped(fake);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunDatabaseJob(job, steps);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }

  static bool AddTraceClass(Database& db) {
    db.trace_classes.push_back("FROM_STEPS");
    return true;
  }

  host::TempDir temp;
  fs::path dir;
  std::string info, output, out, err;
  host::FakeHost fake;
};

TEST_F(DatabaseJobTest, ReadsRunsStepsAndWrites) {
  EXPECT_EQ(Run(JobSettings(), AddTraceClass), 0);
  EXPECT_EQ(out, "Generating \"" + output + "\".\n");
  EXPECT_EQ(err, "");
  Database written;
  ASSERT_TRUE(ReadDatabaseFile(output, written));
  Database expected = testing::SampleDatabase();
  expected.trace_classes.push_back("FROM_STEPS");
  EXPECT_TRUE(written == expected);
  EXPECT_FALSE(fs::exists(CheckFileName(output)));  // not asked to seal
  EXPECT_FALSE(fs::exists(output + ".tmp"));
}

TEST_F(DatabaseJobTest, SealsOnlyWhenTheInputVerified) {
  DatabaseJobSpec job = JobSettings();
  job.verify_and_seal = true;
  job.quote_output = false;

  // No check file beside the input: verified fails, the job goes on and writes no check file.
  EXPECT_EQ(Run(job, AddTraceClass), 0);
  EXPECT_NE(out.find("Check DB result: -1\nGenerating " + output + "\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(output));
  EXPECT_FALSE(fs::exists(CheckFileName(output)));

  ::testing::internal::CaptureStdout();
  ASSERT_EQ(Seal(info), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Run(job, AddTraceClass), 0);
  EXPECT_NE(out.find("Examine DB result: 0\nGenerating " + output + "\nCheck DB result: 0\nWrite DB result: 0\n"),
            std::string::npos)
      << out;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Verify(output), 0);
  ::testing::internal::GetCapturedStdout();
}

TEST_F(DatabaseJobTest, MissingInputsStopBeforeAnythingIsRead) {
  struct Case {
    std::string info;
    std::vector<std::string> directories;
    const char* prefix;
    std::string message;
  };
  const std::string defs = (dir / "defs").string();
  const std::string gone = (dir / "gone").string();
  const std::string absent = (dir / "absent.db").string();
  const Case cases[] = {
      {absent, {}, "", "File " + absent + " does not exist.\n"},
      {absent, {defs}, "Error: ", "Error: File " + absent + " does not exist.\n"},
      {info, {defs, gone}, "", "Director " + gone + " does not exist.\n"},
      {info, {gone}, "Error: ", "Error: Director " + gone + " does not exist.\n"},
  };
  for (const Case& c : cases) {
    DatabaseJobSpec job = JobSettings();
    job.info_file = c.info;
    job.directories = c.directories;
    job.error_prefix = c.prefix;
    bool ran = false;
    EXPECT_EQ(Run(job, [&](Database&) { return ran = true; }), -2);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ran);
    EXPECT_FALSE(fs::exists(output));
  }
  // Existence goes through the host, which saw every name tested.
  EXPECT_NE(std::find(fake.listed.begin(), fake.listed.end(), host::ToHostPath(gone)), fake.listed.end());
}

TEST_F(DatabaseJobTest, FailuresKeepThePreviousOutput) {
  { std::ofstream(output, std::ios::binary) << "previous good output"; }

  // An unreadable database.
  { std::ofstream(info, std::ios::binary | std::ios::trunc) << "ORVD but nothing more"; }
  DatabaseJobSpec job = JobSettings();
  job.error_prefix = "Error: ";
  EXPECT_EQ(Run(job, AddTraceClass), -2);
  EXPECT_EQ(err, "Error: Read file " + info + " failed.\n");
  ASSERT_TRUE(WriteDatabaseFile(info, testing::SampleDatabase()));

  // A step that fails has printed its own error; nothing is written.
  EXPECT_EQ(Run(JobSettings(), [](Database&) { return false; }), -2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(host::FileBytes(output), "previous good output");

  // An output that cannot be replaced (a directory), or not even created.
  const std::string blocked = (dir / "blocked.db").string();
  fs::create_directory(blocked);
  const std::string unreachable = (dir / "no" / "such" / "out.db").string();
  for (const std::string& target : {blocked, unreachable}) {
    job.output_file = target;
    EXPECT_EQ(Run(job, AddTraceClass), -2);
    EXPECT_EQ(err, "Error: Create Information file \" " + target + " \" failed\n");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
  }
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_EQ(host::FileBytes(output), "previous good output");
}

}  // namespace
}  // namespace brix
