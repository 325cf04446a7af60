// Test helper started by host_test: writes its arguments as the host reads them (UTF-8), each ended by
// a zero byte, to the file named by the first one, and exits with status 3.
#include <fstream>

#include "host.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = brix::host::CommandLineArguments(argc, argv);
  if (args.size() < 2) return 2;
  std::ofstream out(brix::host::FilePath(args[1]), std::ios::binary);
  for (size_t i = 2; i < args.size(); ++i) out << args[i] << '\0';
  out.close();
  return out ? 3 : 2;
}
