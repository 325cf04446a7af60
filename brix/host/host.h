// The services brix takes from its platform: wildcard directory listing and the walks built on it, file
// identity, existence test, current directory and child processes. Jobs reach them through Host::Current(); tests install a FakeHost.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace brix::host {

struct DirEntry {
  std::string name;  // the entry's own name, without directory
  bool is_directory = false;
  bool is_other = false;  // neither a directory nor a regular file: a FIFO, socket or device
};

// What a file or directory is on its host, whatever path leads to it: device and inode on POSIX, volume
// and file index on Windows.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FileId&) const = default;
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
  // "*" and "?" as wildcards; "." and ".." are listed like other entries. Links are followed: an entry
  // is what its link leads to.
  virtual ListStatus List(const std::string& pattern, std::vector<DirEntry>& entries) = 0;
  // The identity of what `path` names, links followed; false when there is nothing there.
  virtual bool Identify(const std::string& path, FileId& id) = 0;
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

// The walk of one or more directory trees by a job, over the current host: every directory is entered
// once, however many links lead to it, and only regular files are handed on.
class DirectoryWalk {
 public:
  // Lists for the walk the entries of `directory` whose names match `pattern` (as Host::List): the
  // regular files that `wanted` accepts and, when `subdirectories`, the directories other than "." and
  // "..". Left out, each with a warning line on standard output: a directory that the walk met before (a
  // link that leads back into the tree, or a second way to one directory), and an entry that `wanted`
  // accepts but that is neither a directory nor a regular file (a FIFO, socket or device), which is
  // thus never opened. A `directory` that this walk did not hand out starts a tree of its own: when the
  // walk met it before, it is left out in the same way, with an empty listing.
  ListStatus List(const std::string& directory, const std::string& pattern, bool subdirectories,
                  const std::function<bool(const std::string& name)>& wanted, std::vector<DirEntry>& entries);

 private:
  bool Enter(const std::string& directory);  // false when the walk met it before

  std::set<FileId> met_;
  std::set<std::string> handed_;  // directories listed as subdirectories, not yet listed themselves
};

// Whether the two paths name one existing file (links followed), by its identity on the current host.
bool SameFile(const std::string& a, const std::string& b);

// Whether `name` matches `pattern`: "*" any run, "?" one character, letters compared without case;
// a trailing ".*" also matches a name without a dot, as "*.*" matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// A listing pattern split at its last "/" or "\": the folder with its closing "/" ("" when the pattern
// has none: the current directory), and the name pattern after it.
struct ListPattern {
  std::string dir;
  std::string name;
};
ListPattern SplitListPattern(const std::string& pattern);

// Converts the "\" separators of a path given on the command line to "/" (which Windows accepts too).
std::string ToHostPath(const std::string& path);

// The separator of the paths that brix builds and names: "\" on Windows, "/" elsewhere.
char PathSeparator();
// The one way brix builds a path from a directory and a name: the directory as given, the host's
// separator (none when the directory is empty or already ends in "/" or "\"), then the name.
std::string JoinPath(const std::string& directory, const std::string& name);
// A directory named on the command line without its trailing separators of either kind, so that "ptr/",
// "ptr\" and "ptr" name the same directory in listings and messages. A root keeps its separator: "/",
// and on Windows "\" and a drive's "C:\".
std::string DirectoryArgument(const std::string& path);

// File names are UTF-8 strings everywhere in brix; these are the host's own forms of them.
// The path to open a file named on the command line with (a wide-character path on Windows).
std::filesystem::path FilePath(const std::string& name);
// Opens a file named on the command line with std::fopen's `mode`; without "b" it is a text file, whose
// lines end in "\r\n" on Windows. Null when it cannot be opened or is a directory.
std::FILE* OpenFile(const std::string& name, const char* mode);
// Opens a path in the host's own form (FilePath) with std::fopen's `mode`.
std::FILE* OpenFilePath(const std::filesystem::path& path, const char* mode);
// Appends the whole file `name`, opened by OpenFile with `mode`, to `text`. False when it cannot be opened
// or a read fails.
bool ReadWholeFile(const std::string& name, const char* mode, std::string& text);
// A path in the host's own form, as its programs take it as an argument and as brix names the files it
// derives from it: every separator of either kind becomes the host's (PathSeparator).
std::string ToolPath(const std::string& path);
// The process's arguments in UTF-8: `argv` as it is on POSIX; on Windows, read again from the
// wide-character command line, since `argv` there holds the names in the ANSI code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Sets up the console for UTF-8 text where the host needs that (Windows: a console window's output
// code page); false when the console cannot be used.
bool PrepareConsole();

// The local time of `when`, safe to call from any thread.
std::tm LocalTime(std::time_t when);

// The command line that hands `argv` to a Windows program unchanged: each argument that is empty or
// holds a blank, tab or quotation mark is quoted by the rules that the C runtime and CommandLineToArgvW
// use to split a command line (backslashes doubled before a quotation mark); no shell takes part.
std::string WindowsCommandLine(const std::vector<std::string>& argv);

}  // namespace brix::host
