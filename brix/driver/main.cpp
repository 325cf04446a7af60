// brix: one job per run, chosen by the first argument.
#include <iostream>

#include "driver.h"

int main(int argc, char** argv) {
  if (!brix::SetUpConsole()) {
    std::cerr << "Fatal Error: MFC initialization failed" << std::endl;
    return 1;
  }
  const int status = brix::Dispatch(argc, argv);
  std::cout.flush();
  return status;
}
