// Stand-in jobs for the driver's tests: each records its call and returns the result a test asked for.
#include "driver_test_jobs.h"

#include "jobs.h"

namespace brix::testing {

// Shared with the tests; each stub call overwrites g_last_call, and tests reset it themselves when
// they need a clean check.
JobCall g_last_call;
int g_next_result = 0;

namespace {
// Jobs without a mode record -1. The return value is whatever result a test set last, unchanged.
int Record(const char* job, int argc, char** argv, int mode = -1) {
  g_last_call = JobCall{job, argc, argv, mode};
  return g_next_result;
}
}  // namespace

}  // namespace brix::testing

namespace brix {
using testing::Record;
int TargetInfoJob(int argc, char** argv) { return Record("c", argc, argv); }
int L1TraceJob(int argc, char** argv) { return Record("l1", argc, argv); }
int L1ValidationJob(int argc, char** argv) { return Record("l1v", argc, argv); }
int PsTraceJob(int argc, char** argv) { return Record("ps", argc, argv); }
int GlobalVarJob(int argc, char** argv) { return Record("gv", argc, argv); }
int UnionTagJob(int argc, char** argv) { return Record("un", argc, argv); }
// Records "cm" for both -cm and -ap; only the mode distinguishes them.
int CustomInfoJob(int argc, char** argv, int mode) { return Record("cm", argc, argv, mode); }
int SplitSystemJob(int argc, char** argv) { return Record("ss", argc, argv); }
int TraceCountJob(int argc, char** argv) { return Record("rle", argc, argv); }
int ScreenIdJob(int argc, char** argv) { return Record("src", argc, argv); }
int SignJob(int argc, char** argv) { return Record("sign", argc, argv); }
int DumpJob(int argc, char** argv) { return Record("dump", argc, argv); }
}  // namespace brix
