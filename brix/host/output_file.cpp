// The files that jobs write: a temporary file beside the output, renamed into place only when complete.
#include "output_file.h"

#include <system_error>

#include "host.h"

namespace brix::host {
namespace {

namespace fs = std::filesystem;

// Where the bytes for `path` go first. A link is followed, so that the file it names is replaced and the
// link kept. Anything but a regular file (a device, a pipe) is written in place: renaming over it would
// replace the device node itself. Empty means in place.
fs::path TemporaryFor(fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  fs::path temporary = path;
  temporary += ".tmp";
  if (error || !fs::exists(status)) return temporary;
  if (!fs::is_regular_file(status)) return {};
  if (fs::is_symlink(fs::symlink_status(path, error))) {
    const fs::path target = fs::canonical(path, error);
    if (!error) {
      path = target;
      temporary = target;
      temporary += ".tmp";
    }
  }
  return temporary;
}

}  // namespace

OutputFile::OutputFile(const std::string& name, const char* mode) : path_(FilePath(name)) {
  temporary_ = TemporaryFor(path_);
  file_ = OpenFilePath(temporary_.empty() ? path_ : temporary_, mode);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (committed_ || temporary_.empty()) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

bool OutputFile::Commit() {
  if (!file_ || committed_) return false;
  bool ok = std::ferror(file_) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && !temporary_.empty()) {
    std::error_code error;
    fs::rename(temporary_, path_, error);
    ok = !error;
  }
  committed_ = ok;
  if (!ok) Discard();
  return ok;
}

}  // namespace brix::host
