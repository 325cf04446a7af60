// The files that jobs write (databases, check files, generated C and headers, enum files, listings):
// each goes to a temporary file beside it and is renamed into place only when complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace brix::host {

// One file being written. The constructor creates the temporary file ("NAME.tmp" beside NAME); Commit
// closes it and renames it over NAME once every write succeeded, and a file never committed is removed
// when the object goes, so that a failed job leaves the file that was there as it was. A link is
// followed (the file it names is replaced and the link kept); anything but a regular file (a device, a
// pipe) is written in place, since a rename would replace the node itself.
class OutputFile {
 public:
  // `name` as named on the command line (UTF-8, either separator); `mode` as std::fopen takes it: "w"
  // for a text file (lines end in "\r\n" on Windows), "wb" for bytes.
  OutputFile(const std::string& name, const char* mode);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Null when the file could not be created.
  std::FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the file and renames it into place. False, with the temporary file removed, when the file
  // was never open, a write or the close failed, or the rename failed.
  bool Commit();
  // Whether the bytes go straight to the file (a device or pipe) rather than through a temporary file.
  bool in_place() const { return temporary_.empty(); }

 private:
  void Discard();

  std::filesystem::path path_;
  std::filesystem::path temporary_;  // empty: written in place
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace brix::host
