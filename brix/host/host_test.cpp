// Host services: wildcard matching, listings that tell no match from failure, child processes, objects
// kept until the process ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fake_host.h"
#include "heap.h"
#include "host.h"
#include "output_file.h"
#include "test_files.h"

namespace brix::host {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

std::string Utf8(const fs::path& p) {
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardTest, Matches) {
  EXPECT_EQ(WildcardMatch(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardTest,
    ::testing::Values(MatchCase{"*.ptr", "a.PTR", true}, MatchCase{"*.ptr", "a.ptr.bak", false},
                      MatchCase{"*.*", "Makefile", true}, MatchCase{"*.*", "..", true},
                      MatchCase{"Header.H", "header.h", true}, MatchCase{"a?c", "abc", true},
                      MatchCase{"a?c", "ac", false}, MatchCase{"*L1V", "trace_l1v", true},
                      MatchCase{"*L1V", "l1v.c", false}, MatchCase{"a*b*c", "aXbYbZc", true},
                      MatchCase{"a*b*c", "aXbYbZ", false}, MatchCase{"", "", true}, MatchCase{"x", "", false}));

// The paths brix builds: "{/}" in an expected path stands for this host's separator.
std::string OnHost(std::string path) {
  for (size_t at; (at = path.find("{/}")) != std::string::npos;) path.replace(at, 3, 1, PathSeparator());
  return path;
}

TEST(PathTest, JoinsWithTheHostSeparator) {
  EXPECT_EQ(PathSeparator(), kWindows ? '\\' : '/');
  struct {
    const char* directory;
    const char* name;
    const char* joined;
  } const cases[] = {
      {"ptr", "a.ptr", "ptr{/}a.ptr"},
      {"val/sub", "d.l1v", "val/sub{/}d.l1v"},
      {"inc/", "phy.h", "inc/phy.h"},  // a directory that ends in a separator keeps it
      {"inc\\", "phy.h", "inc\\phy.h"},
      {"", "phy.h", "phy.h"},  // no directory: the current one
      {"/", "a.gv", "/a.gv"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.directory, c.name), OnHost(c.joined)) << c.directory;
  EXPECT_EQ(ToolPath("a/b\\c.l1tr"), OnHost("a{/}b{/}c.l1tr"));
}

TEST(PathTest, DirectoryArgumentsLoseTrailingSeparators) {
  const std::pair<const char*, const char*> cases[] = {
      {"ptr", "ptr"},   {"ptr/", "ptr"},     {"ptr\\", "ptr"}, {"a/b//\\", "a/b"},
      {"/", "/"},       {"//", "/"},         {"\\", "\\"},     {"", ""},
      {"./", "."},      {"C:", "C:"},
  };
  for (const auto& [given, used] : cases) EXPECT_EQ(DirectoryArgument(given), used) << given;
  // A drive's root stays the root on Windows; elsewhere "C:" is an ordinary name.
  EXPECT_EQ(DirectoryArgument("C:\\"), kWindows ? "C:\\" : "C:");
  EXPECT_EQ(DirectoryArgument("C:/fw/"), "C:/fw");
}

class RealHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    dir = temp.path();
    std::ofstream(dir / "Trace.PTR") << "x";
    std::ofstream(dir / "other.gv") << "x";
    fs::create_directory(dir / "Sub.ptr");
  }
  TempDir temp;
  fs::path dir;
};

TEST_F(RealHostTest, ListingTellsNoMatchFromFailure) {
  std::vector<DirEntry> entries;
  ASSERT_EQ(RealHost().List((dir / "*.ptr").string(), entries), ListStatus::kOk);
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Sub.ptr");
  EXPECT_TRUE(entries[0].is_directory);
  EXPECT_EQ(entries[1].name, "Trace.PTR");
  EXPECT_FALSE(entries[1].is_directory);

  EXPECT_EQ(RealHost().List((dir / "*.none").string(), entries), ListStatus::kOk);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(RealHost().List((dir / "missing" / "*.*").string(), entries), ListStatus::kFailed);

  // Backslashes from a command line work as separators.
  std::string backslashed = dir.string() + "\\*.GV";
  ASSERT_EQ(RealHost().List(backslashed, entries), ListStatus::kOk);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_TRUE(RealHost().Exists((dir / "other.gv").string()));
  EXPECT_FALSE(RealHost().Exists((dir / "other.g").string()));
}

// The probe child writes back the arguments it received: every one arrives unchanged, whatever the
// quoting rules of the host, and no shell runs.
TEST_F(RealHostTest, ChildGetsItsArgumentsWithoutAShell) {
  const std::vector<std::string> tricky = {
      "a; touch pwned $(id) `x` | & * %PATH% ^ < >", "", "a b", "q\"uote", "\"", "\"\"", "back\\slash\\",
      "tail\\\"", "\\\\server\\share\\", "two  blanks", "tab\there", "\xC3\xBC \xE5\x90\x8D"};
  fs::create_directory(dir / u8"\u00fc");
  const fs::path out = dir / u8"\u00fc" / "args.out";
  std::vector<std::string> argv = {BRIX_ARGS_PROBE, Utf8(out)};
  argv.insert(argv.end(), tricky.begin(), tricky.end());
  int status = -1;
  ASSERT_TRUE(RealHost().Run(argv, status));
  EXPECT_EQ(status, 3);
  std::ifstream in(out, std::ios::binary);
  std::vector<std::string> received;
  for (std::string arg; std::getline(in, arg, '\0');) received.push_back(arg);
  EXPECT_EQ(received, tricky);
  EXPECT_FALSE(fs::exists("pwned"));

  EXPECT_FALSE(RealHost().Run({(dir / "no-such-program").string()}, status));
  EXPECT_FALSE(RealHost().Run({}, status));
  EXPECT_FALSE(RealHost().CurrentDirectory().empty());
}

// A non-ASCII name is listed, found and opened as the same UTF-8 text.
TEST_F(RealHostTest, NonAsciiNames) {
  const std::string name = "Tr\xC3\xA4" "ce_\xE5\x90\x8D.ptr";
  const std::string dir8 = Utf8(dir);
  std::FILE* made = OpenFile(dir8 + "/" + name, "w");
  ASSERT_NE(made, nullptr);
  std::fputs("line\n", made);
  std::fclose(made);
  std::vector<DirEntry> entries;
  ASSERT_EQ(RealHost().List(dir8 + "/*\xC3\xA4*", entries), ListStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
  EXPECT_TRUE(RealHost().Exists(dir8 + "\\" + name));
  EXPECT_TRUE(fs::exists(FilePath(dir8 + "/" + name)));
  EXPECT_EQ(OpenFile(dir8, "r"), nullptr);  // a directory is no file to open
}

// A file opened without "b" is a text file, whose lines end in "\r\n" on Windows; with "b" the bytes are
// the same on every host. Whole-file reads take the mode they are given.
TEST_F(RealHostTest, TextAndBinaryFiles) {
#ifdef _WIN32
  const std::string text_bytes = "one\r\ntwo\r\n";
#else
  const std::string text_bytes = "one\ntwo\n";
#endif
  const std::string text = (dir / "text.h").string(), binary = (dir / "binary.db").string();
  for (const auto& [name, mode] : {std::pair{text, "w"}, std::pair{binary, "wb"}}) {
    std::FILE* f = OpenFile(name, mode);
    ASSERT_NE(f, nullptr);
    std::fputs("one\ntwo\n", f);
    ASSERT_EQ(std::fclose(f), 0);
  }
  EXPECT_EQ(FileBytes(text), text_bytes);
  EXPECT_EQ(FileText(text), "one\ntwo\n");
  EXPECT_EQ(FileBytes(binary), "one\ntwo\n");

  std::string read = "kept ";
  ASSERT_TRUE(ReadWholeFile(text, "r", read));
  EXPECT_EQ(read, "kept one\ntwo\n");
  read.clear();
  ASSERT_TRUE(ReadWholeFile(text, "rb", read));
  EXPECT_EQ(read, text_bytes);
  EXPECT_FALSE(ReadWholeFile((dir / "missing").string(), "r", read));
  EXPECT_FALSE(ReadWholeFile(dir.string(), "r", read));
}

// A walk enters each directory once and hands on only regular files: links back into the tree and a
// second way to one directory are left out, as is a FIFO, socket or device whose name is wanted.
TEST(DirectoryWalkTest, EntersEachDirectoryOnceAndReadsOnlyRegularFiles) {
  FakeHost fake;
  fake.AddFile("/t/a.l1v");
  fake.AddFile("/t/sub/b.l1v");
  fake.AddLink("/t/sub/up", "/t");        // back to the top
  fake.AddLink("/t/again", "/t/sub");     // a second way to sub, met before sub in name order
  fake.AddLink("/t/self", "/t/sub/..");   // "." by another name
  fake.AddSpecial("/t/pipe.l1v");
  fake.AddSpecial("/t/socket");           // not wanted: left out without a word
  ScopedHost use(fake);
  const auto wanted = [](const std::string& name) { return name.ends_with(".l1v"); };

  DirectoryWalk walk;
  std::vector<std::string> visited, files;
  std::vector<std::string> pending = {"/t"};
  testing::internal::CaptureStdout();
  while (!pending.empty()) {
    const std::string dir = pending.back();
    pending.pop_back();
    visited.push_back(dir);
    std::vector<DirEntry> entries;
    ASSERT_EQ(walk.List(dir, "*.*", true, wanted, entries), ListStatus::kOk) << dir;
    for (const DirEntry& e : entries) (e.is_directory ? pending : files).push_back(JoinPath(dir, e.name));
  }
  // A tree named again (a second source) is met before as well.
  std::vector<DirEntry> entries;
  EXPECT_EQ(walk.List("/t/sub/..", "*.*", true, wanted, entries), ListStatus::kOk);
  EXPECT_TRUE(entries.empty());
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(visited, (std::vector<std::string>{"/t", OnHost("/t{/}again")}));
  EXPECT_EQ(files, (std::vector<std::string>{OnHost("/t{/}a.l1v"), OnHost("/t{/}again{/}b.l1v")}));
  EXPECT_EQ(out, OnHost("Warning: Skip \"/t{/}pipe.l1v\": not a regular file.\n"
                        "Warning: Skip directory \"/t{/}self\": it leads to a directory already walked.\n"
                        "Warning: Skip directory \"/t{/}sub\": it leads to a directory already walked.\n"
                        "Warning: Skip directory \"/t{/}again{/}up\": it leads to a directory already walked.\n"
                        "Warning: Skip directory \"/t/sub/..\": it leads to a directory already walked.\n"));

  // Without subdirectories nothing but the wanted regular files is listed, and no identity is asked.
  DirectoryWalk flat;
  testing::internal::CaptureStdout();
  ASSERT_EQ(flat.List("/t", "*.l1v", false, [](const std::string&) { return true; }, entries), ListStatus::kOk);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), OnHost("Warning: Skip \"/t{/}pipe.l1v\": not a regular file.\n"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.l1v");
  EXPECT_EQ(flat.List("/missing", "*.*", false, wanted, entries), ListStatus::kFailed);
}

#ifndef _WIN32
// The real host tells a FIFO and a link back into the tree by what they are.
TEST_F(RealHostTest, WalkLeavesOutLinksBackAndFifos) {
  std::error_code error;
  fs::create_directory_symlink(dir, dir / "loop", error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_EQ(mkfifo((dir / "pipe.ptr").c_str(), 0600), 0);
  DirectoryWalk walk;
  std::vector<DirEntry> entries;
  testing::internal::CaptureStdout();
  ASSERT_EQ(walk.List(dir.string(), "*.*", true, [](const std::string&) { return true; }, entries), ListStatus::kOk);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Sub.ptr", "Trace.PTR", "other.gv"}));
  EXPECT_NE(out.find("Warning: Skip \"" + (dir / "pipe.ptr").string() + "\": not a regular file.\n"), std::string::npos);
  EXPECT_NE(out.find("Warning: Skip directory \"" + (dir / "loop").string() + "\": it leads to a directory already walked.\n"),
            std::string::npos);
}
#endif

// What a job writes replaces its file only when complete; until then, and after a failure, the file that
// was there stays as it was, and no temporary file is left behind.
TEST_F(RealHostTest, OutputFilesReplaceTheirFileOnlyWhenComplete) {
  const std::string name = Utf8(dir / "out.h");
  { std::ofstream(dir / "out.h") << "previous"; }
  {
    OutputFile out(name, "w");
    ASSERT_TRUE(out);
    std::fputs("half", out.get());
    std::fflush(out.get());
    EXPECT_EQ(FileBytes(dir / "out.h"), "previous");
  }  // never committed
  EXPECT_EQ(FileBytes(dir / "out.h"), "previous");
  {
    OutputFile out(name, "w");
    ASSERT_TRUE(out);
    std::fputs("new\n", out.get());
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(FileText(dir / "out.h"), "new\n");
  EXPECT_FALSE(fs::exists(dir / "out.h.tmp"));

  OutputFile nowhere(Utf8(dir / "missing" / "out.h"), "w");
  EXPECT_FALSE(nowhere);
  EXPECT_FALSE(nowhere.Commit());
#ifndef _WIN32
  OutputFile full("/dev/full", "w");  // a device is written in place, and its failure shows
  ASSERT_TRUE(full);
  EXPECT_TRUE(full.in_place());
  std::fputs("x", full.get());
  EXPECT_FALSE(full.Commit());
#endif
}

TEST_F(RealHostTest, SameFileByIdentity) {
  const std::string trace = Utf8(dir / "Trace.PTR");
  EXPECT_TRUE(SameFile(trace, trace));
  EXPECT_TRUE(SameFile(trace, Utf8(dir / "Sub.ptr" / ".." / "Trace.PTR")));
  EXPECT_FALSE(SameFile(trace, Utf8(dir / "other.gv")));
  EXPECT_FALSE(SameFile(trace, Utf8(dir / "missing")));
}

struct QuoteCase {
  std::vector<std::string> argv;
  const char* line;
};

// The Windows one-argument rules: quotes only where needed, backslashes doubled only before a quote.
TEST(WindowsCommandLineTest, QuotesEachArgumentByTheRules) {
  const QuoteCase cases[] = {
      {{"Keystave", "a.db"}, "Keystave a.db"},
      {{"C:\\Program Files\\k.exe", "x"}, "\"C:\\Program Files\\k.exe\" x"},
      {{"k", ""}, "k \"\""},
      {{"k", "a b"}, "k \"a b\""},
      {{"k", "a\"b"}, "k \"a\\\"b\""},
      {{"k", "a\\b"}, "k a\\b"},
      {{"k", "a\\\\b c\\"}, "k \"a\\\\b c\\\\\""},
      {{"k", "\\\""}, "k \"\\\\\\\"\""},
      {{"k", "x;&|<>^%"}, "k x;&|<>^%"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(WindowsCommandLine(c.argv), c.line) << c.line;
}

TEST(FakeHostTest, ListsItsTreeAndRecords) {
  FakeHost fake;
  fake.AddFile("/src/a/Def.h");
  fake.AddFile("/src/b.H");
  fake.FailDirectory("/bad");
  fake.AddDirectory("/bad");
  ScopedHost scoped(fake);
  Host& h = Host::Current();
  EXPECT_EQ(&h, &fake);

  std::vector<DirEntry> entries;
  ASSERT_EQ(h.List("\\src\\*.*", entries), ListStatus::kOk);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name + (e.is_directory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "a/", "b.H"}));
  EXPECT_EQ(h.List("/bad/*.*", entries), ListStatus::kFailed);
  EXPECT_EQ(h.List("/nowhere/*.*", entries), ListStatus::kFailed);
  EXPECT_TRUE(h.Exists("/src/a/def.H"));
  fake.SetCurrentDirectory("/src");
  EXPECT_TRUE(h.Exists("a/Def.h"));
  EXPECT_FALSE(h.Exists("Def.h"));
  EXPECT_EQ(fake.listed.size(), 6u);

  fake.QueueRun({false, 0});
  int status = 0;
  EXPECT_FALSE(h.Run({"tool", "x y"}, status));
  EXPECT_TRUE(h.Run({"tool"}, status));
  EXPECT_EQ(fake.commands.front(), (std::vector<std::string>{"tool", "x y"}));
}

// An object kept until the process ends lives on; keeping the next one of its type ends the one before.
TEST(KeepUntilExitTest, KeepsOneObjectPerTypeAlive) {
  struct Tracked {
    explicit Tracked(int& ended) : ended(ended) {}
    ~Tracked() { ++ended; }
    int& ended;
  };
  int first_ended = 0, second_ended = 0;
  KeepUntilExit(std::make_unique<Tracked>(first_ended));
  EXPECT_EQ(first_ended, 0);
  KeepUntilExit(std::make_unique<Tracked>(second_ended));
  EXPECT_EQ(first_ended, 1);
  EXPECT_EQ(second_ended, 0);
  KeepUntilExit(std::unique_ptr<Tracked>());  // nothing refers to the locals at exit
  EXPECT_EQ(second_ended, 1);
}

}  // namespace
}  // namespace brix::host
