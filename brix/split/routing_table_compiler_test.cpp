// The routing table that -ss writes, compiled by the build machine's gcc (Linux only): it compiles with
// and without SPLIT_SYS, and a probe reads back exactly the marked ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "job_test_util.h"
#include "split_system_job.h"

namespace brix {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::WriteText;

TEST(RoutingTableTest, CompilesAndReadsBackTheMarkedModules) {
  if (std::system("gcc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
  testing::TempDir temp;
  const fs::path& dir = temp.path();
  Database db;
  db.target_types.enum_values["LAST_MOD_ID"] = 20;
  for (uint32_t id : {0u, 1u, 3u, 8u, 13u, 20u, 22u}) {
    db.module_table.modules[id].id = id;
    db.module_table.modules[id].name = "MOD_" + std::to_string(id);
  }
  for (uint32_t id : {3u, 8u, 20u, 22u}) db.module_table.modules[id].flag1 = 1;
  db.module_table.modules[13].flag1 = 0xFF;  // negative as a signed byte: not set
  std::FILE* f = std::fopen((dir / "route.c").c_str(), "w");
  ASSERT_NE(f, nullptr);
  WriteRoutingTable(f, db);
  std::fclose(f);
  WriteText(dir / "probe.c",
            "#include <stdio.h>\n"
            "extern const unsigned char tst_routing_table[3];\n"
            "int main(void) {\n"
            "  for (int id = 0; id < 24; ++id)\n"
            "    if (tst_routing_table[id / 8] & (1 << (id % 8))) printf(\"%d \", id);\n"
            "  return 0;\n"
            "}\n");
  const std::string d = dir.string();
  ASSERT_EQ(std::system(("gcc -std=c99 -Wall -Werror -DSPLIT_SYS -o " + d + "/probe " + d + "/probe.c " + d +
                         "/route.c").c_str()),
            0);
  ASSERT_EQ(std::system((d + "/probe > " + d + "/probe.txt").c_str()), 0);
  EXPECT_EQ(FileText(dir / "probe.txt"), "3 8 20 22 ");
  // Without SPLIT_SYS the file compiles to an object that defines nothing.
  ASSERT_EQ(std::system(("gcc -std=c99 -Wall -Werror -c -o " + d + "/route.o " + d + "/route.c").c_str()), 0);
  ASSERT_EQ(std::system(("nm " + d + "/route.o > " + d + "/nm.txt").c_str()), 0);
  EXPECT_EQ(FileText(dir / "nm.txt"), "");
}

}  // namespace
}  // namespace brix
