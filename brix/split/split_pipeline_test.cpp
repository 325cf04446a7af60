// The split firmware of examples/ end to end: -c for the target side and for the MNT side, global
// values of both layouts, then -ss with the sample routing file. Values of MNT modules take the MNT
// layout in the output; the others keep the target's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "database_file.h"
#include "job_test_util.h"
#include "split_system_job.h"
#include "target_job.h"

namespace brix {
namespace {

namespace fs = std::filesystem;

// Tests run in this folder (see project_add_gtest).
const fs::path kExamples = fs::absolute("../../examples");

// Runs a job; `out` gets both of its streams.
int Call(int (*job)(int, char**), std::vector<std::string> args, std::string& out) {
  testing::JobRun run = testing::RunJob(job, std::move(args));
  out = run.out + run.err;
  return run.code;
}

// The record -gv stores for a member chain of a structure type, laid out as `db`'s target side has it.
GvRecord Value(const Database& db, const char* type, std::vector<const char*> members, uint32_t module_id,
               uint32_t table_index) {
  GvRecord r;
  r.table_index = table_index;
  r.module_id = module_id;
  const StructInfo* s = db.target_types.ResolveStruct(type);
  for (const char* name : members) {
    if (!s) break;
    auto m = std::find_if(s->members.begin(), s->members.end(), [&](const FieldInfo& f) { return f.name == name; });
    if (m == s->members.end()) break;
    r.offset += m->offset;
    r.field = *m;
    s = db.target_types.ResolveStruct(m->type_name);
  }
  r.size = r.field.size;
  return r;
}

void AddValues(Database& db) {
  db.global_vars["cc_call_type"] = Value(db, "cc_setup_req_struct", {"call_type"}, 4, 0);
  db.global_vars["cc_called_length"] = Value(db, "cc_setup_req_struct", {"called", "length"}, 4, 0);
  db.global_vars["sms_cause"] = Value(db, "cc_setup_cnf_struct", {"cause"}, 5, 1);
  db.global_vars["sys_cause"] = Value(db, "cc_release_ind_struct", {"cause"}, 0xFFFFFFFFu, 2);
}

TEST(SplitPipelineTest, SampleFirmwareTakesTheMntLayoutForMntModules) {
  if (std::system("gcc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
  testing::TempDir temp;
  const fs::path& dir = temp.path();
  const fs::path fw = kExamples / "firmware";
  std::string includes;
  for (const char* d : {"include", "tasks/cc", "tasks/sms", "tasks/aud", "nvram", "custom", "."}) {
    includes += " -I " + (fw / d).string();
  }
  const std::string header = (dir / "split.i").string();
  ASSERT_EQ(std::system(("gcc -E -nostdinc -x c -DBRIX_INFO_GEN" + includes + " " + (fw / "split/split_info.h").string() +
                         " -o " + header)
                            .c_str()),
            0);

  const fs::path cfg = kExamples / "config";
  std::string out;
  for (const char* side : {"target", "mnt"}) {
    const std::string name = side;
    ASSERT_EQ(Call(TargetInfoJob, {"brix", "-c", header, (cfg / (name + ".cfg")).string(), (cfg / "pc.cfg").string(),
                                   (dir / (name + ".db")).string(), (dir / (name + "_enum.txt")).string()},
                   out),
              0)
        << out;
  }
  Database target, mnt;
  ASSERT_TRUE(ReadDatabaseFile((dir / "target.db").string(), target));
  ASSERT_TRUE(ReadDatabaseFile((dir / "mnt.db").string(), mnt));
  AddValues(target);
  AddValues(mnt);
  // The two sides really differ where the test looks: the call type is an enum, small on the target.
  ASSERT_NE(target.global_vars["cc_call_type"].size, mnt.global_vars["cc_call_type"].size);
  ASSERT_NE(target.global_vars["cc_called_length"].offset, mnt.global_vars["cc_called_length"].offset);
  ASSERT_NE(target.global_vars["sms_cause"].size, mnt.global_vars["sms_cause"].size);
  ASSERT_NE(target.global_vars["sys_cause"].size, mnt.global_vars["sys_cause"].size);
  ASSERT_TRUE(WriteDatabaseFile((dir / "target.db").string(), target));
  ASSERT_TRUE(WriteDatabaseFile((dir / "mnt.db").string(), mnt));

  const int code = Call(SplitSystemJob, {"brix", "-ss", (dir / "out.db").string(), (dir / "target.db").string(),
                                         (dir / "mnt.db").string(), (fw / "split/routing.txt").string(),
                                         (dir / "route.c").string()},
                        out);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Got a gv: cc_call_type on MNT.\nGot a gv: cc_called_length on MNT.\n"), std::string::npos);

  Database result;
  ASSERT_TRUE(ReadDatabaseFile((dir / "out.db").string(), result));
  EXPECT_EQ(result.global_vars["cc_call_type"], mnt.global_vars["cc_call_type"]);
  EXPECT_EQ(result.global_vars["cc_called_length"], mnt.global_vars["cc_called_length"]);
  EXPECT_EQ(result.global_vars["sms_cause"], target.global_vars["sms_cause"]);
  EXPECT_EQ(result.global_vars["sys_cause"], target.global_vars["sys_cause"]);
  // Everything else is the target side's, with the routing file's modules marked.
  Database expected = target;
  expected.global_vars = result.global_vars;
  for (uint32_t id : {4u, 20u, 40u}) expected.module_table.modules.at(id).flag1 = 1;
  EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace brix
