// An in-memory host for tests: a file tree with links and special files, a current directory and
// scripted child processes; it records what the code under test touched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host.h"

namespace brix::host {

class FakeHost : public Host {
 public:
  // Adds a file (and its parent directories) to the tree; paths use "/".
  void AddFile(const std::string& path);
  void AddDirectory(const std::string& path);
  // Adds an entry that is neither a file nor a directory (a FIFO, socket or device).
  void AddSpecial(const std::string& path);
  // Adds a link at `path` to the directory or file `target` (relative to the current directory).
  void AddLink(const std::string& path, const std::string& target);
  // Listings of this directory fail.
  void FailDirectory(const std::string& path) { failing_.push_back(Absolute(path)); }
  void SetCurrentDirectory(const std::string& dir) { cwd_ = dir; }
  // The next Run calls report these results; with none left, Run succeeds with status 0.
  struct RunResult {
    bool started = true;
    int exit_status = 0;
  };
  void QueueRun(RunResult r) { run_results_.push_back(r); }

  ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) override;
  bool Identify(const std::string& path, FileId& id) override;
  std::string CurrentDirectory() override { return cwd_; }
  bool Run(const std::vector<std::string>& argv, int& exit_status) override;

  std::vector<std::string> listed;                 // every pattern listed, in order
  std::vector<std::vector<std::string>> commands;  // every argv run, in order

 private:
  enum class Kind { kFile, kDirectory, kSpecial };
  struct Node {
    Kind kind;
    uint64_t id;
  };
  std::string Absolute(const std::string& path) const;
  // The absolute path with every link on the way replaced by its target.
  std::string Resolve(const std::string& path) const;
  void Add(const std::string& absolute, Kind kind);
  std::map<std::string, Node> nodes_;             // absolute path -> node
  std::map<std::string, std::string> links_;      // absolute path -> absolute target
  std::vector<std::string> failing_;
  std::vector<RunResult> run_results_;
  std::string cwd_ = "/work";
};

// Installs a host for the lifetime of the object.
class ScopedHost {
 public:
  explicit ScopedHost(Host& h) : previous_(Host::Install(&h)) {}
  ~ScopedHost() { Host::Install(previous_); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

}  // namespace brix::host
