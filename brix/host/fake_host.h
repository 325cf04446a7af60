// An in-memory host for tests: a file tree, a current directory and scripted child processes; it records
// what the code under test touched.
#pragma once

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
  std::string CurrentDirectory() override { return cwd_; }
  bool Run(const std::vector<std::string>& argv, int& exit_status) override;

  std::vector<std::string> listed;                 // every pattern listed, in order
  std::vector<std::vector<std::string>> commands;  // every argv run, in order

 private:
  std::string Absolute(const std::string& path) const;
  std::map<std::string, bool> nodes_;  // absolute path -> is directory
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
