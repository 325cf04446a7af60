// An in-memory host for tests.
#include "fake_host.h"

#include <algorithm>
#include <deque>

namespace brix::host {
namespace {

// Splits at each '/' after the leading one: "/a/b" gives {"a", "b"} and "/" gives nothing.
std::deque<std::string> Components(const std::string& absolute) {
  std::deque<std::string> parts;
  for (size_t at = 1; at < absolute.size();) {
    const size_t end = std::min(absolute.find('/', at), absolute.size());
    parts.push_back(absolute.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

}  // namespace

// A relative path is joined to cwd_. Then "//" and "/./" collapse, and a trailing "/" or "/." is
// dropped; ".." is left for Resolve. Example: with cwd "/work", "a/./b/" becomes "/work/a/b".
std::string FakeHost::Absolute(const std::string& path) const {
  std::string p = ToHostPath(path);
  if (p.empty() || p[0] != '/') p = cwd_ + "/" + p;
  // Collapse "//" and "/./", drop a trailing "/".
  std::string out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '/' && !out.empty() && out.back() == '/') continue;
    // Skips both the '.' and the '/' that follows it.
    if (p.compare(i, 2, "./") == 0 && !out.empty() && out.back() == '/') {
      ++i;
      continue;
    }
    out.push_back(p[i]);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out.size() > 2 && out.compare(out.size() - 2, 2, "/.") == 0) out.erase(out.size() - 2);
  return out.empty() ? "/" : out;
}

// Components are walked left to right. A prefix that is a link restarts from the root, with the
// target's components put in front of the rest. Because the link is expanded before a following
// ".." is seen, ".." then applies inside the target.
std::string FakeHost::Resolve(const std::string& path) const {
  std::deque<std::string> rest = Components(Absolute(path));
  std::string resolved;
  // A chain of links ends after 40 of them, as a host's own resolution does.
  for (int links = 0; !rest.empty();) {
    const std::string next = resolved + "/" + rest.front();
    rest.pop_front();
    const auto link = links_.find(next);
    // Past 40 links, a link is taken as a plain name, so cyclic links still end.
    if (link != links_.end() && ++links <= 40) {
      const std::deque<std::string> target = Components(link->second);
      rest.insert(rest.begin(), target.begin(), target.end());
      resolved.clear();
    } else if (rest.empty() || rest.front() != "..") {
      resolved = next;
    } else {
      rest.pop_front();  // "name/.." stays where it was
    }
  }
  return resolved.empty() ? "/" : resolved;
}

// Ids count insertions from 1. try_emplace keeps the first kind and id of a path that is added
// twice.
void FakeHost::Add(const std::string& absolute, Kind kind) {
  nodes_.try_emplace(absolute, Node{kind, nodes_.size() + 1});
}

// Ancestors are added from the root down, so "/a/b" adds "/", "/a" and "/a/b", and parents get
// lower ids.
void FakeHost::AddDirectory(const std::string& path) {
  std::string p = Absolute(path);
  std::vector<std::string> chain;
  while (p.size() > 1) {
    chain.push_back(p);
    // The max with 1 keeps "/" when the last slash is the first character, so "/a" steps to "/"
    // and the loop ends.
    p = p.substr(0, std::max<size_t>(p.rfind('/'), 1));
  }
  Add("/", Kind::kDirectory);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Add(*it, Kind::kDirectory);
}

void FakeHost::AddFile(const std::string& path) {
  const std::string p = Absolute(path);
  AddDirectory(p.substr(0, std::max<size_t>(p.rfind('/'), 1)));
  Add(p, Kind::kFile);
}

void FakeHost::AddSpecial(const std::string& path) {
  const std::string p = Absolute(path);
  AddDirectory(p.substr(0, std::max<size_t>(p.rfind('/'), 1)));
  Add(p, Kind::kSpecial);
}

void FakeHost::AddLink(const std::string& path, const std::string& target) {
  const std::string p = Absolute(path);
  AddDirectory(p.substr(0, std::max<size_t>(p.rfind('/'), 1)));
  // The target is made absolute against the current directory at the time of adding, but it is not
  // resolved. Links inside it are followed at each lookup.
  links_[p] = Absolute(target);
}

// The directory is resolved through links. A missing path, a non-directory or a path marked by
// FailDirectory fails. "." and ".." come first when they match, then the direct children sorted by
// name.
ListStatus FakeHost::List(const std::string& pattern, std::vector<DirEntry>& entries) {
  listed.push_back(pattern);
  entries.clear();
  const auto [folder, name] = SplitListPattern(pattern);
  const std::string dir = Resolve(folder.empty() ? "." : folder);
  auto it = nodes_.find(dir);
  if (it == nodes_.end() || it->second.kind != Kind::kDirectory) return ListStatus::kFailed;
  if (std::find(failing_.begin(), failing_.end(), dir) != failing_.end()) return ListStatus::kFailed;
  for (const char* special : {".", ".."}) {
    if (WildcardMatch(name, special)) entries.push_back({special, true});
  }
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  std::map<std::string, Kind> children;
  for (const auto& [node, info] : nodes_) {
    if (node.size() > prefix.size() && node.compare(0, prefix.size(), prefix) == 0 &&
        node.find('/', prefix.size()) == std::string::npos) {
      children[node.substr(prefix.size())] = info.kind;
    }
  }
  for (const auto& [link, target] : links_) {
    if (link.size() <= prefix.size() || link.compare(0, prefix.size(), prefix) != 0 ||
        link.find('/', prefix.size()) != std::string::npos) {
      continue;
    }
    // A link whose target resolves to no node is left out. A link with a node's name gives that
    // name the target's kind.
    const auto found = nodes_.find(Resolve(target));
    if (found != nodes_.end()) children[link.substr(prefix.size())] = found->second.kind;
  }
  for (const auto& [child, kind] : children) {
    if (!WildcardMatch(name, child)) continue;
    entries.push_back({child, kind == Kind::kDirectory, kind == Kind::kSpecial});
  }
  return ListStatus::kOk;
}

bool FakeHost::Identify(const std::string& path, FileId& id) {
  const auto it = nodes_.find(Resolve(path));
  if (it == nodes_.end()) return false;
  // The device number is always 1 and the number is the node's id, so paths that reach one node
  // through links get equal ids.
  id = FileId{1, it->second.id};
  return true;
}

bool FakeHost::Run(const std::vector<std::string>& argv, int& exit_status) {
  commands.push_back(argv);
  RunResult r;
  if (!run_results_.empty()) {
    r = run_results_.front();
    run_results_.erase(run_results_.begin());
  }
  // exit_status is left untouched when the command is scripted as not started.
  if (r.started) exit_status = r.exit_status;
  return r.started;
}

}  // namespace brix::host
