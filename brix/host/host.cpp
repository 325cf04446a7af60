// What every host shares: the current host, wildcard matching, path separators, existence by listing.
#include "host.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

namespace brix::host {
namespace {
// Null while no test has installed a host; Current then answers with RealHost.
Host* g_current = nullptr;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Iterative matcher with one backtrack point: linear in practice, never exponential.
bool Match(const std::string& p, const std::string& s) {
  // star is the pattern position of the last "*" met and mark is the name position where that
  // star's run ends; on a mismatch the run takes one more character and matching resumes just
  // after the star. Trace "a*c" against "abc": "a" matches, the star gives star 1 and mark 1, "c"
  // fails against "b", so the run grows to "b" (si 2) and "c" then matches.
  size_t pi = 0, si = 0, star = std::string::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Lower(p[pi]) == Lower(s[si])))) {
      ++pi, ++si;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (star != std::string::npos) {
      // Only the latest star is retried, since any earlier one could only absorb what this one
      // can.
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
  // Never returns null, so handing the result back to Install always restores a usable host.
  Host* previous = g_current ? g_current : &RealHost();
  g_current = host;
  return previous;
}

bool Host::Exists(const std::string& path) {
  std::vector<DirEntry> entries;
  // A failed listing and an empty one both count as absent; the path is listed as a pattern, so
  // wildcards in it match too.
  return List(path, entries) == ListStatus::kOk && !entries.empty();
}

bool DirectoryWalk::Enter(const std::string& directory) {
  FileId id;
  // A directory without an identity (the host cannot tell) is walked: its listing decides.
  if (!Host::Current().Identify(ToHostPath(directory), id)) return true;
  // insert reports false when the identity is already in met_, i.e. another path led to this
  // directory before.
  return met_.insert(id).second;
}

ListStatus DirectoryWalk::List(const std::string& directory, const std::string& pattern, bool subdirectories,
                               const std::function<bool(const std::string&)>& wanted,
                               std::vector<DirEntry>& entries) {
  entries.clear();
  const auto skip_directory = [](const std::string& path) {
    std::cout << "Warning: Skip directory \"" << path << "\": it leads to a directory already walked." << std::endl;
  };
  // A subdirectory that this walk handed out was entered when it was listed, so its record is
  // consumed instead of entering it twice; any other directory starts a tree and is entered here.
  if (handed_.erase(directory) == 0 && !Enter(directory)) {
    skip_directory(directory);
    return ListStatus::kOk;
  }
  std::vector<DirEntry> listed;
  const ListStatus status = Host::Current().List(ToHostPath(JoinPath(directory, pattern)), listed);
  if (status != ListStatus::kOk) return status;
  for (DirEntry& entry : listed) {
    const std::string path = JoinPath(directory, entry.name);
    if (entry.is_directory) {
      // "." and ".." are dropped before Enter, so they neither produce a warning nor add
      // identities.
      if (!subdirectories || entry.name == "." || entry.name == "..") continue;
      if (!Enter(path)) {
        skip_directory(path);
        continue;
      }
      // The identity is already in met_, so the later List of this path must skip Enter.
      handed_.insert(path);
    } else {
      // wanted decides first, so an unwanted FIFO or device is left out without a warning.
      if (!wanted(entry.name)) continue;
      if (entry.is_other) {
        std::cout << "Warning: Skip \"" << path << "\": not a regular file." << std::endl;
        continue;
      }
    }
    entries.push_back(std::move(entry));
  }
  return ListStatus::kOk;
}

bool SameFile(const std::string& a, const std::string& b) {
  FileId first, second;
  Host& host = Host::Current();
  // Short-circuits: a path without an identity gives false, so two missing paths are never the
  // same file.
  return host.Identify(ToHostPath(a), first) && host.Identify(ToHostPath(b), second) && first == second;
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (Match(pattern, name)) return true;
  // "*.*" against "Makefile": the first Match fails for want of a dot, so the ".*" is cut off and
  // "*" matches.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return Match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

ListPattern SplitListPattern(const std::string& pattern) {
  const std::string path = ToHostPath(pattern);
  const size_t slash = path.rfind('/');
  // "src\\*.h" gives {"src/", "*.h"}; a pattern without a separator lists the current directory.
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string WindowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (i > 0) line += ' ';
    if (i == 0) {
      // The program name is split off by its own rule: up to the closing quotation mark, no escapes.
      // A name with a quotation mark names no Windows file; its marks are dropped.
      std::string name;
      for (char c : arg) if (c != '"') name += c;
      // An empty name is quoted so that it still counts as an argument.
      const bool quote = name.empty() || name.find_first_of(" \t") != std::string::npos;
      line += quote ? '"' + name + '"' : name;
      continue;
    }
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes are literal unless a quotation mark follows them.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, '\\');  // the closing quotation mark follows
    line += '"';
  }
  return line;
}

std::string ToHostPath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (IsSeparator(directory.back())) return directory + name;
  return directory + PathSeparator() + name;
}

std::string DirectoryArgument(const std::string& path) {
  size_t keep = path.size();
  while (keep > 0 && IsSeparator(path[keep - 1])) --keep;
  // Only separators or nothing: the first separator is kept as the root, or "" stays "".
  if (keep == 0) return path.substr(0, 1);  // the root, or nothing at all
  // "C:" alone is the drive's current directory on Windows, not its root.
  if (PathSeparator() == '\\' && keep == 2 && path[1] == ':' && path.size() > 2) ++keep;
  return path.substr(0, keep);
}

std::string ToolPath(const std::string& path) {
  std::string p = path;
  for (char& c : p) {
    if (IsSeparator(c)) c = PathSeparator();
  }
  return p;
}

bool ReadWholeFile(const std::string& name, const char* mode, std::string& text) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenFile(name, mode), &std::fclose);
  if (!in) return false;
  char chunk[1 << 16];
  // Appends to `text` without clearing it; fread returns 0 both at end of file and on error, and
  // ferror then tells the two apart.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) text.append(chunk, got);
  return std::ferror(in.get()) == 0;
}

}  // namespace brix::host
