// Fuzz target: the routing-file reader over arbitrary bytes, against a small module table.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "routing_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<uint32_t, brix::ModuleInfo> modules;
  for (uint32_t id = 0; id < 4; ++id) {
    modules[id].id = id;
    modules[id].name = "MOD_" + std::to_string(id);
  }
  modules[9].name = "MNT";
  std::ostringstream err;
  const int errors =
      brix::ParseRoutingFile(std::string_view(reinterpret_cast<const char*>(data), size), modules, err);
  // One "N: message" report per counted error; only the MNT mark is ever set.
  size_t lines = 0;
  for (char c : err.str()) lines += c == '\n';
  if ((errors == 0) != err.str().empty() || lines < static_cast<size_t>(errors)) __builtin_trap();
  for (const auto& [id, m] : modules) {
    if (m.flag1 > 1) __builtin_trap();
  }
  return 0;
}
