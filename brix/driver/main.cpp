// brix: one job per run, chosen by the first argument.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "driver.h"
#include "host.h"

int main(int argc, char** argv) {
  if (!brix::host::PrepareConsole() || !brix::SetUpConsole()) {
    std::cerr << "Fatal Error: MFC initialization failed" << std::endl;
    return 1;
  }
  try {
    // The jobs take the arguments in UTF-8 on every host.
    std::vector<std::string> args = brix::host::CommandLineArguments(argc, argv);
    std::vector<char*> vector;
    for (std::string& a : args) vector.push_back(a.data());
    vector.push_back(nullptr);
    const int status = brix::Dispatch(static_cast<int>(args.size()), vector.data());
    std::cout.flush();
    return status;
  } catch (const std::exception& e) {
    // Jobs report by result codes; this only keeps an unforeseen failure (out of memory) from aborting.
    std::cerr << "Error: " << e.what() << std::endl;
    return 1;
  }
}
