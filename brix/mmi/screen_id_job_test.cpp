// The -src job: argument counts, the header to the byte, and each failure result.
#include "screen_id_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mmi_test_util.h"

namespace brix {
namespace {

namespace fs = std::filesystem;

// This must equal the job's prologue byte for byte, because the header tests compare whole files.
constexpr char kPrologue[] =
    "#include \"MMI_features.h\"\n#ifdef CORVINE_MMI\n#include \"TarvelDataTypes.h\"\n#else\n"
    "#include \"MMIDataType.h\"\n#endif\n\ntypedef enum {\n";
// The closing ends in "\n\r\n", so the file mixes line-end styles.
constexpr char kClosing[] = "} ENUM_SCREEN_ID_CANDIDATES_SET;\n\r\n";

// Each test starts with an empty "src" folder to scan.
class ScreenIdJobTest : public mmi_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(dir_ / "src");
  }
  // The program name and option are prepended, so `args` starts at argv[2].
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"brix", "-src"});
    return mmi_test::RunJob(ScreenIdJob, args, out_, err_);
  }
  static std::string Read(const fs::path& p) { return mmi_test::FileBytes(p); }

  std::string out_, err_;
};

// The job accepts argc 4 to 13. With no arguments argc is 2 and the result is -1. With the output
// alone argc is 3, also -1. Twelve arguments make argc 14, again -1. Eleven arguments make argc
// 13, which succeeds.
TEST_F(ScreenIdJobTest, ArgumentCounts) {
  EXPECT_EQ(Run({}), -1);
  EXPECT_EQ(Run({P("out.h")}), -1);
  EXPECT_EQ(Run(std::vector<std::string>(12, P("src"))), -1);  // output and eleven sources
  std::vector<std::string> eleven(11, P("src"));
  eleven[0] = P("out.h");
  EXPECT_EQ(Run(eleven), 0);  // ten sources, each scanned
  // Counting the scan lines on stdout shows that the same folder given ten times is scanned ten
  // times, not merged.
  size_t scans = 0;
  for (size_t at = out_.find("Search MMI def files from "); at != std::string::npos;
       at = out_.find("Search MMI def files from ", at + 1)) {
    ++scans;
  }
  EXPECT_EQ(scans, 10u);
}

// Each listed file gets a block: "\r\n//", its path, then three "\r\n". Each member follows on its
// own line, indented two spaces and ended by ",\r\n", the last member included. Spaces and
// comments are removed from definitions.
TEST_F(ScreenIdJobTest, HeaderToTheByte) {
  fs::create_directories(dir_ / "src" / "b");
  std::ofstream(dir_ / "src" / "b" / "AppDefs.h", std::ios::binary)
      << "typedef enum {\r\n  SCR_ID_A = SCR_BASE_X + 1, // first\r\n  SCR_ID_B,\r\n  EVT_ID_C\r\n} x;\r\n";
  std::ofstream(dir_ / "src" / "ZEnum.h", std::ios::binary) << "enum { GRP_ID_Z };";
  ASSERT_EQ(Run({P("out.h"), P("src")}), 0);
  EXPECT_EQ(Read(P("out.h")), std::string(kPrologue) + "\r\n//" + P("src/b/AppDefs.h") + "\r\n\r\n\r\n" +
                                  "  SCR_ID_A=SCR_BASE_X+1,\r\n  SCR_ID_B,\r\n  EVT_ID_C,\r\n" + "\r\n//" +
                                  P("src/ZEnum.h") + "\r\n\r\n\r\n  GRP_ID_Z,\r\n" + kClosing);
  EXPECT_EQ(err_, "");
}

// A file with no kept enum adds no block, so the prologue is followed directly by the closing.
TEST_F(ScreenIdJobTest, NoQualifyingEnumGivesAnEmptyEnum) {
  std::ofstream(dir_ / "src" / "colorsDefs.h") << "enum { RED };";
  ASSERT_EQ(Run({P("out.h"), P("src")}), 0);
  EXPECT_EQ(Read(P("out.h")), std::string(kPrologue) + kClosing);
}

// Both a missing parent folder and an existing directory as output give -2.
TEST_F(ScreenIdJobTest, OutputThatCannotBeCreated) {
  EXPECT_EQ(Run({P("no/such/out.h"), P("src")}), -2);
  EXPECT_EQ(err_, "Fail to open " + P("no/such/out.h") + "\n");
  EXPECT_EQ(Run({P("src"), P("src")}), -2);  // a directory
}

}  // namespace
}  // namespace brix
