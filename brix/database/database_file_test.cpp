// The information file: exact bytes, round trips, older versions and hostile files.
#include "database_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "check_file.h"
#include "sample_database.h"
#include "test_files.h"

namespace brix {
namespace {

std::string Bytes(const Database& db, uint32_t version = kDatabaseVersion, uint32_t revision = 0) {
  std::ostringstream out;
  WriteDatabase(out, db, version, revision);
  return out.str();
}

// Reads `bytes`; returns whether the read succeeded, and why not in `why`.
bool Read(const std::string& bytes, Database& db, std::string* why = nullptr) {
  std::istringstream in(bytes);
  return static_cast<bool>(ReadDatabase(in, db, why));
}

std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

TEST(DatabaseFileTest, EmptyDatabaseBytes) {
  const std::string empty_string = U32(1) + std::string(1, '\0');
  auto types = [&](uint32_t platform) {
    return std::string(80, '\0') + std::string(2, '\0') + U32(0) + empty_string + empty_string + empty_string +
           U32(platform) + std::string(24, '\0');
  };
  const std::string empty_chunk = "LLEN" + U32(4) + U32(0);
  const std::string expected = std::string("ORVD") + U32(4) + U32(0) + types(0) + types(1) + U32(0) +
                               U32(0) + U32(0) + empty_chunk + empty_chunk + U32(0) +  // module table
                               empty_chunk +                                          // l1_modules
                               U32(0) + U32(0) + U32(0) + U32(0);
  Database db;
  EXPECT_EQ(Bytes(db), expected);
  Database back = testing::SampleDatabase();
  ASSERT_TRUE(Read(expected, back));
  EXPECT_EQ(back, db);
}

TEST(DatabaseFileTest, StringTakesLengthPlusTerminator) {
  Database db;
  const size_t base = Bytes(db).size();
  db.trace_classes = {"abc"};
  const std::string bytes = Bytes(db);
  ASSERT_EQ(bytes.size(), base + 8);
  EXPECT_NE(bytes.find(U32(1) + U32(4) + std::string("abc\0", 4)), std::string::npos);
}

TEST(DatabaseFileTest, RoundTripKeepsEveryRecordAndByte) {
  const Database db = testing::SampleDatabase();
  const std::string bytes = Bytes(db);
  Database back;
  ASSERT_TRUE(Read(bytes, back));
  EXPECT_EQ(back, db);
  EXPECT_EQ(Bytes(back), bytes);
}

TEST(DatabaseFileTest, ChunkLengthsCoverTheirContent) {
  const std::string bytes = Bytes(testing::SampleDatabase());
  // The three chunks, in file order; each length must land exactly on the next part of the file.
  size_t at = bytes.find("LLEN");
  std::vector<size_t> ends;
  while (at != std::string::npos) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{static_cast<uint8_t>(bytes[at + 4 + i])} << (8 * i);
    ends.push_back(at + 8 + length);
    at = bytes.find("LLEN", at + 8);
  }
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(bytes.compare(ends[0], 4, "LLEN"), 0);  // l1_entries is followed by l1_points
  // l1_points is followed by the NVRAM map with one entry, whose key is the LID name.
  EXPECT_EQ(bytes.substr(ends[1], 8 + 15), U32(1) + U32(15) + std::string("NVRAM_EF_X_LID\0", 15));
  EXPECT_EQ(bytes.substr(ends[2], 8), U32(1) + U32(70));  // l1_modules is followed by ps_traces
}

// A sink that cannot seek and remembers the size of every piece handed to it.
class PieceSink : public std::streambuf {
 public:
  std::string bytes;
  std::vector<size_t> pieces;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes.append(s, static_cast<size_t>(n));
    pieces.push_back(static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
};

// A big firmware's database: megabytes of types before the chunks, and a layer-1 chunk of megabytes,
// with strings of odd lengths so that values straddle every piece boundary.
TEST(DatabaseFileTest, LargeDatabaseGoesOutInPiecesAndReadsBack) {
  Database db = testing::SampleDatabase();
  for (int i = 0; i < 20000; ++i) {
    StructInfo s;
    s.name = "struct_" + std::to_string(i) + std::string(static_cast<size_t>(i % 13), 'x');
    for (int m = 0; m < 4; ++m) {
      FieldInfo f;
      f.name = "f" + std::to_string(m);
      f.type_name = "kal_uint" + std::to_string(8 << (m % 3));
      f.offset = static_cast<uint32_t>(4 * m);
      f.size = 4;
      f.align = 4;
      s.members.push_back(f);
    }
    db.target_types.structs[s.name] = s;
  }
  L1Module big;
  big.name = "L1_BIG";
  for (int i = 0; i < 30000; ++i) {
    L1Message msg;
    msg.name = "L1_MSG_" + std::to_string(i);
    msg.display_text = "value %d of " + std::string(static_cast<size_t>(i % 97), 'y');
    msg.args = {L1ArgSpec{}};
    big.messages.push_back(msg);
  }
  db.l1_modules.push_back(big);

  PieceSink sink;
  std::ostream out(&sink);
  ASSERT_TRUE(WriteDatabase(out, db));
  // Streamed out as it is encoded, not built whole first; only a chunk is held until its length is known.
  ASSERT_GT(sink.bytes.size(), size_t{6} << 20);
  EXPECT_GT(sink.pieces.size(), 3u);
  EXPECT_LT(*std::max_element(sink.pieces.begin(), sink.pieces.end()), sink.bytes.size() / 2);
  Database back;
  ASSERT_TRUE(Read(sink.bytes, back));
  EXPECT_EQ(back, db);
}

// A source that cannot seek and hands out its bytes in small pieces.
class TrickleSource : public std::streambuf {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  int_type underflow() override {
    if (at_ >= bytes_.size()) return traits_type::eof();
    const size_t n = std::min<size_t>(7, bytes_.size() - at_);
    char* p = bytes_.data() + at_;
    setg(p, p, p + n);
    at_ += n;
    return traits_type::to_int_type(*p);
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

TEST(DatabaseFileTest, ReadsTheRestOfAnyStream) {
  const Database db = testing::SampleDatabase();
  const std::string bytes = Bytes(db);
  {
    TrickleSource source(bytes);
    std::istream in(&source);
    Database back;
    ASSERT_TRUE(ReadDatabase(in, back));
    EXPECT_EQ(back, db);
  }
  {
    std::istringstream in("prefix" + bytes);
    in.ignore(6);
    Database back;
    ASSERT_TRUE(ReadDatabase(in, back));
    EXPECT_EQ(back, db);
  }
}

struct VersionCase {
  uint32_t version, revision;
  bool has_ext, has_v3, has_v4;
};

class OlderVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OlderVersionTest, ReadsWhatTheVersionHolds) {
  const VersionCase& c = GetParam();
  const Database full = testing::SampleDatabase();
  Database back;
  ASSERT_TRUE(Read(Bytes(full, c.version, c.revision), back));

  Database expected = full;
  if (!c.has_ext) {
    for (TypeDatabase* t : {&expected.target_types, &expected.pc_types}) {
      for (auto& [n, s] : t->structs)
        for (auto& m : s.members) m.note = Ident();
      for (auto& [n, s] : t->unions)
        for (auto& m : s.members) m.note = Ident();
    }
    for (auto& [id, p] : expected.ps_traces)
      for (auto& a : p.args) a.enum_type.clear();
    for (auto& [n, r] : expected.module_table.nvram_items) r.fields.clear();
  }
  if (!c.has_v3) {
    for (auto& [id, m] : expected.module_table.modules) m.flag1 = 0;
    for (auto& [n, g] : expected.global_vars) g.module_id = 0xFFFFFFFFu;
    expected.module_table.nvram_items.clear();
    expected.union_tags.clear();
    expected.union_tag_fields.clear();
  }
  if (!c.has_v4) expected.module_table.l1_points.clear();
  EXPECT_EQ(back, expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderVersionTest,
                         ::testing::Values(VersionCase{2, 0, false, false, false}, VersionCase{3, 0, false, true, false},
                                           VersionCase{3, 1, true, true, false}, VersionCase{4, 0, true, true, true}),
                         [](const auto& info) {
                           return "v" + std::to_string(info.param.version) + "r" + std::to_string(info.param.revision);
                         });

TEST(DatabaseFileTest, LayerOneEntriesWithoutChunkAreRead) {
  const Database db = testing::SampleDatabase();
  std::string bytes = Bytes(db, 3, 1);
  const size_t at = bytes.find("LLEN");
  ASSERT_NE(at, std::string::npos);
  bytes.erase(at, 8);
  Database back;
  ASSERT_TRUE(Read(bytes, back));
  EXPECT_EQ(back.module_table.l1_entries, db.module_table.l1_entries);
  EXPECT_EQ(back.union_tag_fields, db.union_tag_fields);
}

struct BadHeader {
  const char* name;
  std::string header;
};

class BadHeaderTest : public ::testing::TestWithParam<BadHeader> {};

TEST_P(BadHeaderTest, IsRejected) {
  std::string bytes = Bytes(Database{});
  bytes.replace(0, 12, GetParam().header);
  Database back;
  EXPECT_FALSE(Read(bytes, back));
}

INSTANTIATE_TEST_SUITE_P(Headers, BadHeaderTest,
                         ::testing::Values(BadHeader{"magic", "ORVX" + U32(4) + U32(0)},
                                           BadHeader{"lower_magic", "orvd" + U32(4) + U32(0)},
                                           BadHeader{"version5", "ORVD" + U32(5) + U32(0)},
                                           BadHeader{"revision1", "ORVD" + U32(4) + U32(1)},
                                           BadHeader{"huge_version", "ORVD" + U32(0xFFFFFFFFu) + U32(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseFileTest, EveryTruncationFailsCleanly) {
  for (uint32_t version : {2u, 4u}) {
    const std::string bytes = Bytes(testing::SampleDatabase(), version, 0);
    for (size_t n = 0; n < bytes.size(); ++n) {
      Database back;
      EXPECT_FALSE(Read(bytes.substr(0, n), back)) << "version " << version << " length " << n;
    }
  }
}

TEST(DatabaseFileTest, EveryDamagedByteIsHandled) {
  // Each byte in turn replaced by values that make counts huge, lengths zero or tags wrong: the read
  // either fails or yields a database that survives its own round trip.
  const std::string good = Bytes(testing::SampleDatabase());
  size_t failures = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::string bad = good;
      bad[i] = static_cast<char>(value);
      if (bad == good) continue;
      Database back;
      if (!Read(bad, back)) {
        ++failures;
        continue;
      }
      Database again;
      EXPECT_TRUE(Read(Bytes(back), again) && again == back) << "byte " << i << " value " << int{value};
    }
  }
  EXPECT_GT(failures, good.size());
}

TEST(DatabaseFileTest, HugeCountsAndUnterminatedStringsFail) {
  const std::string good = Bytes(testing::SampleDatabase());
  // The first structure count of the target block: 12 + 86 + three names (4+6, 4+1, 4+6) + platform.
  const size_t structs_at = 12 + 86 + 10 + 5 + 10 + 4;
  ASSERT_EQ(good.substr(structs_at, 4), U32(1));
  std::string bad = good;
  bad.replace(structs_at, 4, U32(0xFFFFFFFFu));
  Database back;
  std::string why;
  EXPECT_FALSE(Read(bad, back, &why));
  EXPECT_EQ(why, "the count at byte " + std::to_string(structs_at) + " goes beyond the end of the file");

  // The member count of S claims more members than bytes are left.
  bad = good;
  const size_t name_at = bad.find(std::string("S\0", 2) + U32(1) + U32(0) + U32(2));
  ASSERT_NE(name_at, std::string::npos);
  bad.replace(name_at + 10, 4, U32(0x10000000u));
  EXPECT_FALSE(Read(bad, back, &why));
  EXPECT_EQ(why, "the count at byte " + std::to_string(name_at + 10) + " goes beyond the end of the file");

  // A string whose last byte is not zero.
  bad = good;
  const size_t str_at = bad.find("TRACE_INFO");
  ASSERT_NE(str_at, std::string::npos);
  bad[str_at + 10] = 'X';
  EXPECT_FALSE(Read(bad, back, &why));
  EXPECT_EQ(why, "the string at byte " + std::to_string(str_at - 4) + " has no terminating zero byte");

  // A zero string length (no room even for the terminator).
  bad = good;
  bad.replace(str_at - 4, 4, U32(0));
  EXPECT_FALSE(Read(bad, back, &why));
  EXPECT_EQ(why, "the string at byte " + std::to_string(str_at - 4) + " has no terminating zero byte");

  // Cut inside the description values: the u32 that starts at byte 48 is missing.
  EXPECT_FALSE(Read(good.substr(0, 50), back, &why));
  EXPECT_EQ(why, "truncated at byte 48");
}

// An endless source, counting what is taken from it.
class EndlessBuffer : public std::streambuf {
 public:
  explicit EndlessBuffer(std::string prefix) : prefix_(std::move(prefix)) {}
  size_t taken = 0;

 protected:
  int_type underflow() override {
    if (taken > (size_t{1} << 24)) return traits_type::eof();  // a safety net for a broken reader
    chunk_ = taken < prefix_.size() ? prefix_.substr(taken) : std::string(4096, '\0');
    taken += chunk_.size();
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::string prefix_;
  std::string chunk_;
};

TEST(DatabaseFileTest, TheHeaderIsCheckedBeforeReadingOn) {
  for (const auto& [prefix, reason] : {std::pair{std::string(), "bad magic: not an information file"},
                                       std::pair{"ORVD" + U32(9) + U32(0), "unknown version 9.0"}}) {
    EndlessBuffer endless(prefix);
    std::istream in(&endless);
    Database db;
    std::string why;
    EXPECT_FALSE(ReadDatabase(in, db, &why));
    EXPECT_EQ(why, reason);
    EXPECT_LE(endless.taken, size_t{4096});
  }
}

TEST(DatabaseFileTest, FileErrorsAreReported) {
  Database db = testing::SampleDatabase();
#ifndef _WIN32
  // A device is written in place, never replaced by a file.
  EXPECT_FALSE(WriteDatabaseFile("/dev/full", db));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
#endif
  EXPECT_FALSE(WriteDatabaseFile("/nonexistent-dir/a.db", db));
  EXPECT_FALSE(ReadDatabaseFile("/nonexistent-dir/a.db", db));
  EXPECT_FALSE(ReadDatabaseFile("/", db));
}

TEST(DatabaseFileTest, ALinkKeepsPointingAtTheReplacedFile) {
  namespace fs = std::filesystem;
  const host::TempDir temp;
  const fs::path& dir = temp.path();
  ASSERT_FALSE(dir.empty());
  { std::ofstream(dir / "real.db") << "old"; }
  std::error_code no_links;
  fs::create_symlink("real.db", dir / "link.db", no_links);
  if (no_links) GTEST_SKIP() << "this host makes no symbolic links: " << no_links.message();
  const Database db = testing::SampleDatabase();
  ASSERT_TRUE(WriteDatabaseFile((dir / "link.db").string(), db));
  EXPECT_TRUE(fs::is_symlink(dir / "link.db"));
  Database back;
  EXPECT_TRUE(ReadDatabaseFile((dir / "real.db").string(), back) && back == db);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// The digest a writer computes while writing is the file's own, over flushes of every size; a file
// written in place, or a write that failed, has none.
TEST(DatabaseFileTest, TheWriterDigestsWhatItWrote) {
  const host::TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string out = temp / "out.db";
  Database db = testing::SampleDatabase();
  for (int records : {0, 40000}) {
    for (int i = 0; i < records; ++i) db.target_types.typedefs["t_" + std::to_string(i)].type_name = "kal_uint8";
    DatabaseFileWriter writer(out);
    ASSERT_TRUE(writer.Commit(db));
    ASSERT_NE(writer.digest(), nullptr);
    Digest from_file{};
    ASSERT_EQ(ComputeDigest(out, from_file), 0);
    EXPECT_EQ(*writer.digest(), from_file) << records << " records";
  }
#ifndef _WIN32
  DatabaseFileWriter device("/dev/null");
  EXPECT_TRUE(device.Commit(db));
  EXPECT_EQ(device.digest(), nullptr);
  DatabaseFileWriter full("/dev/full");
  EXPECT_FALSE(full.Commit(db));
  EXPECT_EQ(full.digest(), nullptr);
#endif
}

TEST(DatabaseFileTest, FailedStreamGetsNothing) {
  std::ostringstream out;
  out.setstate(std::ios::failbit);
  WriteDatabase(out, testing::SampleDatabase());
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace brix
