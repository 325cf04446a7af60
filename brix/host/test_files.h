// Files for tests on every host: a temporary folder that is removed afterwards, and a FILE that reads
// a given text.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace brix::host {

// A new empty folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "brix_test") {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate = base / (prefix + "_" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A FILE open for reading at the start of `text`, byte for byte; closing it removes its storage.
inline std::FILE* TextFile(const std::string& text) {
#ifdef _WIN32
  // The C runtime's "D" mode deletes the file when it is closed.
  static int counter = 0;
  const auto name = std::filesystem::temp_directory_path() /
                    ("brix_text_" + std::to_string(std::random_device()()) + "_" + std::to_string(++counter));
  std::FILE* f = _wfopen(name.c_str(), L"w+bD");
#else
  std::FILE* f = std::tmpfile();
#endif
  if (!f) return nullptr;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

}  // namespace brix::host
