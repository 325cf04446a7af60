// Check files: names, sealing and verifying, damaged trailers.
#include "check_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_files.h"

namespace brix {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, since
// the stream then gives no characters.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  // Truncates before writing, so shorter content fully replaces the old bytes, which the trailer
  // cases below rely on.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class CheckFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test when no temporary directory could be made, before any path is built from it.
    ASSERT_FALSE(temp.path().empty());
    dir = temp.path();
    db = (dir / "a.db").string();
    // The name CheckFileName gives for a.db: an underscore before the file name and ".check" after
    // it.
    check = dir / "_a.db.check";
    // Three bytes of content, so the database is not empty and Seal can compute a digest of it.
    WriteAll(db, "abc");
  }

  // Runs f with standard output and error captured.
  template <class F>
  int Captured(F f, std::string& out, std::string& err) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // f runs while both streams are captured; both are released afterwards in this order, whatever
    // code f returned.
    const int code = f();
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }

  host::TempDir temp;
  fs::path dir;
  std::string db;
  fs::path check;
};

TEST(CheckFileNameTest, PrefixesTheFileName) {
  EXPECT_EQ(CheckFileName("out\\a.db"), "out\\_a.db.check");
  EXPECT_EQ(CheckFileName("a.db"), "_a.db.check");
  EXPECT_EQ(CheckFileName("x/y/a.db"), "x/y/_a.db.check");
  // The last backslash ends the directory part even though a slash follows it, so "b/c.db" counts
  // as the file name and the underscore goes before "b".
  EXPECT_EQ(CheckFileName("a\\b/c.db"), "a\\_b/c.db.check");
}

TEST_F(CheckFileTest, SealThenVerify) {
  std::string out, err;
  EXPECT_EQ(Captured([&] { return Seal(db); }, out, err), 0);
  EXPECT_EQ(out, "Check DB result: 0\nWrite DB result: 0\n");
  EXPECT_EQ(err, "");
  // SHA-256("abc"), then the marker, then the tag and the length 32.
  const std::string bytes = ReadAll(check);
  // 40 = 32 digest bytes, then the 4-byte marker, then the 4-byte word of tag and length.
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(bytes.substr(0, 4), "\xba\x78\x16\xbf");
  EXPECT_EQ(bytes.substr(28, 4), std::string("\xf2\x00\x15\xad", 4));
  // The word 0x53320020 (tag 0x5332 in the upper half, length 32 in the lower half) stored
  // little-endian gives the bytes 20 00 32 53 after the marker.
  EXPECT_EQ(bytes.substr(32), std::string("BXCK\x20\x00\x32\x53", 8));

  EXPECT_EQ(Captured([&] { return Verify(db); }, out, err), 0);
  EXPECT_EQ(out, "Check DB result: 0\nExamine DB result: 0\n");

  // Same size, different content: the check file still reads back fine, but its digest no longer
  // matches.
  WriteAll(db, "abd");
  EXPECT_EQ(Captured([&] { return Verify(db); }, out, err), -1);
  // Both codes print as 0 because reading and examining succeeded; only the digest comparison
  // fails, adding the modified line and returning -1.
  EXPECT_EQ(out, "Check DB result: 0\nExamine DB result: 0\nThe database is modified\n");
}

TEST_F(CheckFileTest, MissingCheckFile) {
  std::string out, err;
  EXPECT_EQ(Captured([&] { return Verify(db); }, out, err), -1);
  // A check file that cannot be opened stops Verify before the database is examined, so no Examine
  // line follows.
  EXPECT_EQ(out, "Check DB result: -1\n");
  EXPECT_EQ(err, "Error: Read file " + check.string() + " failed.\n");
}

TEST_F(CheckFileTest, NothingIsSealedWithoutADigest) {
  std::string out, err;
  WriteAll(db, "");
  // An empty database has no digest, so Seal prints only the check line, writes no check file and
  // returns -3.
  EXPECT_EQ(Captured([&] { return Seal(db); }, out, err), -3);
  EXPECT_EQ(out, "Check DB result: -3\n");
  EXPECT_FALSE(fs::exists(check));

  const std::string missing = (dir / "none.db").string();
  EXPECT_EQ(Captured([&] { return Seal(missing); }, out, err), -1);
  EXPECT_EQ(err, "Error: Read file " + missing + " failed.\n");
  EXPECT_FALSE(fs::exists(dir / "_none.db.check"));

  // A check file beside an empty database does not verify it.
  Digest digest{};
  // A zero digest written straight to the check file, so reading it succeeds and only examining
  // the empty database fails.
  ASSERT_EQ(WriteCheckFile(db, digest), 0);
  EXPECT_EQ(Captured([&] { return Verify(db); }, out, err), -3);
  EXPECT_EQ(out, "Check DB result: 0\nExamine DB result: -3\n");
}

TEST_F(CheckFileTest, WriteFailureIsReported) {
  std::string out, err;
  const std::string in_missing_dir = (dir / "no" / "a.db").string();
  Digest digest{};
  // The check file goes in the database's directory, so a directory that does not exist makes the
  // write fail with -1.
  EXPECT_EQ(Captured([&] { return WriteCheckFile(in_missing_dir, digest); }, out, err), -1);
  EXPECT_EQ(err, "Error: Write file " + (dir / "no" / "_a.db.check").string() + " failed.\n");
}

struct TrailerCase {
  const char* name;
  std::string trailer;  // replaces the last 8 bytes of a good check file
  size_t keep;          // bytes of the digest kept before it
  int code;
};

class BadTrailerTest : public CheckFileTest, public ::testing::WithParamInterface<TrailerCase> {};

TEST_P(BadTrailerTest, IsRefused) {
  std::string out, err;
  ASSERT_EQ(Captured([&] { return Seal(db); }, out, err), 0);
  // Keeps the first `keep` bytes of a good 40-byte check file and appends the trailer; keep 32
  // leaves the whole digest, keep 20 leaves 28 bytes in all.
  WriteAll(check, ReadAll(check).substr(0, GetParam().keep) + GetParam().trailer);
  Digest digest{};
  EXPECT_EQ(Captured([&] { return ReadCheckFile(db, digest); }, out, err), GetParam().code);
  // Verify returns the code of the failed read unchanged and prints no Examine line.
  EXPECT_EQ(Captured([&] { return Verify(db); }, out, err), GetParam().code);
  EXPECT_EQ(out, "Check DB result: " + std::to_string(GetParam().code) + "\n");
}

// A wrong marker, or a file too short to hold a trailer, gives -3; a wrong tag, a wrong length or
// a digest shorter than the length gives -4.
INSTANTIATE_TEST_SUITE_P(
    Trailers, BadTrailerTest,
    ::testing::Values(TrailerCase{"marker", std::string("BXCX\x20\x00\x32\x53", 8), 32, -3},
                      TrailerCase{"tag", std::string("BXCK\x20\x00\x33\x53", 8), 32, -4},
                      TrailerCase{"length", std::string("BXCK\x10\x00\x32\x53", 8), 32, -4},
                      TrailerCase{"short_digest", std::string("BXCK\x20\x00\x32\x53", 8), 20, -4},
                      TrailerCase{"too_short", "BXCK", 0, -3}, TrailerCase{"empty", "", 0, -3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brix
