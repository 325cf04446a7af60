// Stand-in jobs for the driver's tests.
#pragma once

#include <string>

namespace brix::testing {

struct JobCall {
  std::string job;  // the option's lower-case name, empty when no job ran
  int argc = 0;
  char** argv = nullptr;
  int mode = -1;  // the -cm/-ap mode
};

extern JobCall g_last_call;
extern int g_next_result;

}  // namespace brix::testing
