// The services brix takes from its platform: wildcard directory listing, existence test, current
// directory and child processes. Jobs reach them through Host::Current(); tests install a FakeHost.
#pragma once

#include <string>
#include <vector>

namespace brix::host {

struct DirEntry {
  std::string name;  // the entry's own name, without directory
  bool is_directory = false;
};

enum class ListStatus {
  kOk,      // the listing ran to its end; `entries` holds every match (possibly none)
  kFailed,  // the directory could not be read
};

class Host {
 public:
  virtual ~Host() = default;

  // Lists the directory part of `pattern` (everything before the last "/" or "\", else the current
  // directory) and keeps the entries whose names match the last component, case-insensitively, with
  // "*" and "?" as wildcards; "." and ".." are listed like other entries.
  virtual ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) = 0;
  // True when a listing for `path` finds an entry.
  virtual bool Exists(const std::string& path);
  virtual std::string CurrentDirectory() = 0;
  // Starts argv[0] (searched in PATH when it has no "/") with argv, without a shell, sharing this
  // process's standard streams, and waits for it without a time limit. Returns false when the program
  // could not be started; `exit_status` gets its exit status (128 + signal when killed).
  virtual bool Run(const std::vector<std::string>& argv, int& exit_status) = 0;

  // The host the jobs use: the real one unless a test installed another.
  static Host& Current();
  // Installs `host` (nullptr restores the real one); returns the previous one.
  static Host* Install(Host* host);
};

// The real host of this machine.
Host& RealHost();

// Whether `name` matches `pattern`: "*" any run, "?" one character, letters compared without case;
// a trailing ".*" also matches a name without a dot, as "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Converts the "\" separators of a path given on the command line to "/".
std::string ToHostPath(const std::string& path);

}  // namespace brix::host
