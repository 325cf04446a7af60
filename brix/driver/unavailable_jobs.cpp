// Jobs that this build does not contain yet. Whoever builds a job removes its definition here.
#include <iostream>

#include "jobs.h"

namespace brix {
namespace {
int Unavailable(const char* option) {
  std::cerr << "Error: The " << option << " job is not available in this build." << std::endl;
  return -2;
}
}  // namespace

int L1TraceJob(int, char**) { return Unavailable("-l1"); }
int L1ValidationJob(int, char**) { return Unavailable("-l1v"); }
int PsTraceJob(int, char**) { return Unavailable("-ps"); }
int GlobalVarJob(int, char**) { return Unavailable("-gv"); }
int UnionTagJob(int, char**) { return Unavailable("-un"); }
int SplitSystemJob(int, char**) { return Unavailable("-ss"); }
int TraceCountJob(int, char**) { return Unavailable("-rle"); }

}  // namespace brix
