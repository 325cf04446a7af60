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

int CustomInfoJob(int, char**, int mode) { return Unavailable(mode == 0 ? "-cm" : "-ap"); }
int ScreenIdJob(int, char**) { return Unavailable("-src"); }

}  // namespace brix
