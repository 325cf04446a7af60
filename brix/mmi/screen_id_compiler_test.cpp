// The candidate header against the compiler: -ap collects the sample MMI tree into the sample
// database, -src writes the candidate header of the same tree, gcc compiles that header with stub
// framework headers holding the sample's resource bases, and a probe prints every enumerator. Each
// identifier the database resolved must have the value the compiler gives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "custom_info_job.h"
#include "database_file.h"
#include "mmi_test_util.h"
#include "screen_id_job.h"
#include "target_job.h"

namespace brix {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = BRIX_EXAMPLES_DIR;

// The framework headers the candidate header includes. The applications name their bases X_BASE (the
// call application CALL_BASE_NEW) for the platform's RESOURCE_BASE_X, and cast with U16.
constexpr char kDataTypes[] =
    "typedef unsigned short U16;\n"
    "#include \"mmi_res_base.h\"\n"
    "#define IDLE_BASE RESOURCE_BASE_IDLE\n"
    "#define CALL_BASE_NEW RESOURCE_BASE_CALL_NEW\n"
    "#define MESSAGES_BASE RESOURCE_BASE_MESSAGES\n"
    "#define CALCULATOR_BASE RESOURCE_BASE_CALCULATOR\n"
    "#define SETTINGS_BASE RESOURCE_BASE_SETTINGS\n"
    "#define GROUP_BASE RESOURCE_BASE_GROUP\n";

int RunJob(const std::function<int(int, char**)>& job, const std::vector<std::string>& args) {
  std::string out, err;
  const int result = mmi_test::RunJob(job, args, out, err);
  EXPECT_EQ(err, "") << args[1];
  return result;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

TEST(ScreenIdCompilerProof, DatabaseValuesEqualTheCompilersValues) {
  const fs::path dir = fs::temp_directory_path() / "screen_id_compiler_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "stub");
  const std::string d = dir.string() + "/";
  const std::string fw = (kExamples / "firmware").string();
  const std::string includes = " -I " + fw + "/include -I " + fw + "/tasks/cc -I " + fw + "/tasks/sms -I " + fw +
                               "/tasks/aud -I " + fw + "/nvram -I " + fw + "/custom -I " + fw + "/customer";
  ASSERT_EQ(Shell("gcc -E -nostdinc -x c -DBRIX_INFO_GEN" + includes + " " + fw + "/brix_info.h -o " + d + "fw.i"), 0);
  ASSERT_EQ(Shell("gcc -E -nostdinc -x c" + includes + " " + fw + "/customer/mmi_app_info.h -o " + d + "app.i"), 0);
  const std::string cfg = (kExamples / "config").string();
  ASSERT_EQ(RunJob(TargetInfoJob, {"brix", "-c", d + "fw.i", cfg + "/target.cfg", cfg + "/pc.cfg", d + "fw.db",
                                   d + "fw.enum"}),
            0);
  const std::string mmi = (kExamples / "mmi").string();
  ASSERT_EQ(RunJob([](int argc, char** argv) { return CustomInfoJob(argc, argv, 1); },
                   {"brix", "-ap", d + "mmi.db", d + "fw.db", d + "app.i", d + "mmi.enum", "-", "p_", mmi}),
            0);
  ASSERT_EQ(RunJob(ScreenIdJob, {"brix", "-src", d + "cand.h", mmi}), 0);

  Database db;
  ASSERT_TRUE(ReadDatabaseFile(d + "mmi.db", db));
  std::map<std::string, int32_t> resolved;
  for (const char* name : {"mmi_screen_id_brix_enum", "mmi_event_id_brix_enum"}) {
    for (const auto& [en, value] : db.target_types.enums.at(name).enumerators) resolved[en.str()] = value;
  }
  ASSERT_GE(resolved.size(), 20u);

  std::ofstream(dir / "stub" / "MMI_features.h") << "/* no features */\n";
  std::ofstream(dir / "stub" / "MMIDataType.h") << kDataTypes;
  std::ofstream(dir / "stub" / "TarvelDataTypes.h") << "#error the other framework\n";
  std::ofstream probe(dir / "probe.c");
  probe << "#include <stdio.h>\n#include \"cand.h\"\nint main(void) {\n";
  for (const auto& [name, value] : resolved) probe << "  printf(\"%s %d\\n\", \"" << name << "\", (int)" << name << ");\n";
  probe << "  return 0;\n}\n";
  probe.close();
  ASSERT_EQ(Shell("gcc -std=c99 -Wall -Werror -I " + d + "stub -I " + d + " -I " + fw + "/include " + d +
                  "probe.c -o " + d + "probe && " + d + "probe > " + d + "probe.txt"),
            0);

  std::ifstream printed(dir / "probe.txt");
  std::string name;
  int value = 0;
  size_t compared = 0;
  while (printed >> name >> value) {
    EXPECT_EQ(resolved.at(name), value) << name;
    ++compared;
  }
  EXPECT_EQ(compared, resolved.size());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brix
