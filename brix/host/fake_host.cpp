// An in-memory host for tests.
#include "fake_host.h"

#include <algorithm>

namespace brix::host {

std::string FakeHost::Absolute(const std::string& path) const {
  std::string p = ToHostPath(path);
  if (p.empty() || p[0] != '/') p = cwd_ + "/" + p;
  // Collapse "//" and "/./", drop a trailing "/".
  std::string out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '/' && !out.empty() && out.back() == '/') continue;
    if (p.compare(i, 2, "./") == 0 && !out.empty() && out.back() == '/') {
      ++i;
      continue;
    }
    out.push_back(p[i]);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

void FakeHost::AddDirectory(const std::string& path) {
  std::string p = Absolute(path);
  while (p.size() > 1) {
    nodes_[p] = true;
    p = p.substr(0, std::max<size_t>(p.rfind('/'), 1));
  }
  nodes_["/"] = true;
}

void FakeHost::AddFile(const std::string& path) {
  const std::string p = Absolute(path);
  AddDirectory(p.substr(0, std::max<size_t>(p.rfind('/'), 1)));
  nodes_[p] = false;
}

ListStatus FakeHost::List(const std::string& pattern, std::vector<DirEntry>& entries) {
  listed.push_back(pattern);
  entries.clear();
  const auto [folder, name] = SplitListPattern(pattern);
  const std::string dir = Absolute(folder.empty() ? "." : folder);
  auto it = nodes_.find(dir);
  if (it == nodes_.end() || !it->second) return ListStatus::kFailed;
  if (std::find(failing_.begin(), failing_.end(), dir) != failing_.end()) return ListStatus::kFailed;
  for (const char* special : {".", ".."}) {
    if (WildcardMatch(name, special)) entries.push_back({special, true});
  }
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  for (const auto& [node, is_dir] : nodes_) {
    if (node.size() <= prefix.size() || node.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = node.substr(prefix.size());
    if (rest.find('/') != std::string::npos) continue;
    if (WildcardMatch(name, rest)) entries.push_back({rest, is_dir});
  }
  return ListStatus::kOk;
}

bool FakeHost::Run(const std::vector<std::string>& argv, int& exit_status) {
  commands.push_back(argv);
  RunResult r;
  if (!run_results_.empty()) {
    r = run_results_.front();
    run_results_.erase(run_results_.begin());
  }
  if (r.started) exit_status = r.exit_status;
  return r.started;
}

}  // namespace brix::host
