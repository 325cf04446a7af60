// The host services of a POSIX machine.
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "host.h"

// The process environment, passed to posix_spawnp so that the child sees the same variables as
// this process.
extern char** environ;

namespace brix::host {
namespace {

class PosixHost : public Host {
 public:
  // Each entry of the folder whose name matches the pattern's name part is listed, with one flag
  // for a directory and one for anything that is neither a directory nor a regular file, such as a
  // device or a pipe.
  ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) override {
    entries.clear();
    const auto [folder, name] = SplitListPattern(pattern);
    // An empty folder part lists the current directory.
    const std::string dir = folder.empty() ? "." : folder;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return ListStatus::kFailed;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // reset before each call because stat or WildcardMatch may have set it in between.
    errno = 0;
    while (const dirent* e = readdir(d.get())) {
      if (WildcardMatch(name, e->d_name)) {
        struct stat st{};
        // An entry that cannot be examined (a broken link) is taken for a file; opening it will tell.
        const bool known = stat((dir + (dir.back() == '/' ? "" : "/") + e->d_name).c_str(), &st) == 0;
        entries.push_back({e->d_name, known && S_ISDIR(st.st_mode), known && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)});
      }
      errno = 0;
    }
    return errno == 0 ? ListStatus::kOk : ListStatus::kFailed;
  }

  bool Identify(const std::string& path, FileId& id) override {
    struct stat st{};
    // stat follows links, so a link and the file it names give the same id, as do two spellings of
    // one path.
    if (stat(ToHostPath(path).c_str(), &st) != 0) return false;
    id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
  }

  std::string CurrentDirectory() override {
    // getcwd with a null buffer and size 0 allocates a buffer of the needed length, which free
    // releases. A failure gives the empty string.
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    return cwd ? std::string(cwd.get()) : std::string();
  }

  bool Run(const std::vector<std::string>& argv, int& exit_status) override {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    // A wait broken by a signal is retried; any other failure loses the child's status and reports
    // that it did not run.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9)
    // gives 137.
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
};

}  // namespace

Host& RealHost() {
  static PosixHost host;
  return host;
}

std::filesystem::path FilePath(const std::string& name) { return ToHostPath(name); }

std::FILE* OpenFile(const std::string& name, const char* mode) {
  const std::string path = ToHostPath(name);
  struct stat info{};
  // A directory is refused here, because fopen for reading can succeed on a directory on POSIX. A
  // name that does not exist yet still reaches fopen, so it can be created.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return nullptr;
  return std::fopen(path.c_str(), mode);
}

std::FILE* OpenFilePath(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

char PathSeparator() { return '/'; }

// On POSIX the arguments are already the bytes as given, so they are taken unchanged.
std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

bool PrepareConsole() { return true; }

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // localtime_r fills the caller's struct rather than localtime's shared static one.
  localtime_r(&when, &local);
  return local;
}

}  // namespace brix::host
