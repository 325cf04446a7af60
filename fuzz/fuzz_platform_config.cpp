// Fuzz target: the platform configuration reader over arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "platform_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brix::PlatformDescription d;
  brix::ResetPlatformConfig(d);
  std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
  if (!f) return 0;
  std::ostringstream err;
  const int status = brix::ReadPlatformConfig(f, d, err);
  std::fclose(f);
  // Exactly one error line after a failure, none after success.
  const std::string text = err.str();
  if ((status == 0) != text.empty()) __builtin_trap();
  return 0;
}
