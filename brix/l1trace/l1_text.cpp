// Reading the layer-1 input files as text.
#include "l1_text.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "host.h"

namespace brix::l1 {

bool ReadTextFile(const std::string& path, std::string& text) {
  const std::string host_path = host::ToHostPath(path);
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  std::ifstream in(host_path, std::ios::binary);
  if (!in) return false;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  text.clear();
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return true;
}

}  // namespace brix::l1
