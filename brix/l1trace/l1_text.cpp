// Reading the layer-1 input files as text.
#include "l1_text.h"

#include "host.h"

namespace brix::l1 {

bool ReadTextFile(const std::string& path, std::string& text) {
  // Read in binary and the line ends dropped here, so that a file reads the same on every host.
  std::string raw;
  if (!host::ReadWholeFile(path, "rb", raw)) return false;
  text.clear();
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return true;
}

}  // namespace brix::l1
