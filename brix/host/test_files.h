// Files for tests on every host: a temporary folder that is removed afterwards, whole-file reads as
// bytes and as text, a FILE that reads a given text, the bytes that a writer puts into a FILE, and the
// status that exit(-1) leaves.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace brix::host {

// The exit status of a process that called exit(-1): 255 on POSIX, -1 (0xFFFFFFFF) on Windows.
#ifdef _WIN32
inline constexpr int kExitStatusMinusOne = -1;
#else
inline constexpr int kExitStatusMinusOne = 255;
#endif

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
  // A file of the folder by name, as a job's argument.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole of a file, byte for byte ("" when it cannot be read).
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole of a file read as text: a text file that this host wrote reads with "\n" line ends, as the
// same file written on Linux reads byte for byte.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new binary FILE open for reading and writing (no line-end translation); closing it removes its
// storage. Null when none can be made.
inline std::FILE* ScratchFile() {
#ifdef _WIN32
  // The C runtime's "D" mode deletes the file when it is closed.
  static int counter = 0;
  const auto name = std::filesystem::temp_directory_path() /
                    ("brix_text_" + std::to_string(std::random_device()()) + "_" + std::to_string(++counter));
  return _wfopen(name.c_str(), L"w+bD");
#else
  return std::tmpfile();
#endif
}

// A FILE open for reading at the start of `text`, byte for byte; closing it removes its storage.
inline std::FILE* TextFile(const std::string& text) {
  std::FILE* f = ScratchFile();
  if (!f) return nullptr;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

// The bytes that `write` puts into a FILE.
inline std::string WrittenBytes(const std::function<void(std::FILE*)>& write) {
  std::FILE* f = ScratchFile();
  if (!f) return {};
  write(f);
  std::string bytes;
  char buffer[4096];
  std::rewind(f);
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

}  // namespace brix::host
