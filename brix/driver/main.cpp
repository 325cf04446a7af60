// brix: one job per run, chosen by the first argument.
#include <exception>
#include <iostream>

#include "driver.h"
#include "heap.h"

int main(int argc, char** argv) {
  brix::host::PrepareHeapForLargeInputs();
  if (!brix::SetUpConsole()) {
    std::cerr << "Fatal Error: MFC initialization failed" << std::endl;
    return 1;
  }
  try {
    const int status = brix::Dispatch(argc, argv);
    std::cout.flush();
    return status;
  } catch (const std::exception& e) {
    // Jobs report by result codes; this only keeps an unforeseen failure (out of memory) from aborting.
    std::cerr << "Error: " << e.what() << std::endl;
    return 1;
  }
}
