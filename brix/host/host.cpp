// What every host shares: the current host, wildcard matching, path separators, existence by listing.
#include "host.h"

#include <algorithm>
#include <cctype>

namespace brix::host {
namespace {
Host* g_current = nullptr;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Iterative matcher with one backtrack point: linear in practice, never exponential.
bool Match(const std::string& p, const std::string& s) {
  size_t pi = 0, si = 0, star = std::string::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Lower(p[pi]) == Lower(s[si])))) {
      ++pi, ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

Host& Host::Current() { return g_current ? *g_current : RealHost(); }

Host* Host::Install(Host* host) {
  Host* previous = g_current ? g_current : &RealHost();
  g_current = host;
  return previous;
}

bool Host::Exists(const std::string& path) {
  std::vector<DirEntry> entries;
  return List(path, entries) == ListStatus::kOk && !entries.empty();
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (Match(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return Match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

std::string ToHostPath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

}  // namespace brix::host
