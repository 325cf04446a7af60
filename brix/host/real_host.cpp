// The host services of this machine, over POSIX.
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "host.h"

extern char** environ;

namespace brix::host {
namespace {

class PosixHost : public Host {
 public:
  ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) override {
    entries.clear();
    const std::string path = ToHostPath(pattern);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return ListStatus::kFailed;
    // errno is cleared before each readdir, since a null return means either the end or an error
    // and only errno tells which.
    errno = 0;
    while (const dirent* e = readdir(d.get())) {
      if (WildcardMatch(name, e->d_name)) {
        struct stat st{};
        // An entry whose stat fails, such as a broken link, counts as not a directory.
        const bool is_dir = stat((dir + (dir.back() == '/' ? "" : "/") + e->d_name).c_str(), &st) == 0 &&
                            S_ISDIR(st.st_mode);
        entries.push_back({e->d_name, is_dir});
      }
      errno = 0;
    }
    return errno == 0 ? ListStatus::kOk : ListStatus::kFailed;
  }

  std::string CurrentDirectory() override {
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
    return cwd ? std::string(cwd.get()) : std::string();
  }

  bool Run(const std::vector<std::string>& argv, int& exit_status) override {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH when args[0] has no slash. A nonzero result means no child was
    // started.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    // A child ended by a signal reports 128 plus its number: SIGTERM (15) gives 143.
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
};

}  // namespace

Host& RealHost() {
  static PosixHost host;
  return host;
}

}  // namespace brix::host
