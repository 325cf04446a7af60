// Interned names: sharing, text access, byte-wise order and concurrent interning.
#include "ident.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brix {
namespace {

// Reduces an int comparison result of any magnitude to -1, 0 or 1, so std::string::compare can be
// matched against an ordering.
int Sign(int v) { return (v > 0) - (v < 0); }
// Maps a std::strong_ordering onto the same -1, 0, 1 scale as the int overload.
int Sign(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

TEST(IdentTest, EqualTextsShareOneEntry) {
  const std::string text = "kal_uint32";
  const Ident a(text);
  const Ident b(std::string_view("kal_uint32"));
  const Ident c("kal_uint32");
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(a.id(), c.id());
  EXPECT_NE(a.id(), Ident("kal_uint16").id());
  // The default name and an interned empty text both point at the one shared empty entry, because
  // the constructor never interns empty text.
  EXPECT_EQ(Ident().id(), Ident("").id());
  EXPECT_TRUE(Ident().empty());
  EXPECT_STREQ(Ident().c_str(), "");
  EXPECT_EQ(a.size(), text.size());
  EXPECT_STREQ(a.c_str(), "kal_uint32");
  EXPECT_EQ(std::string_view(a), text);
  EXPECT_TRUE(a == text && a == "kal_uint32" && a == std::string_view(text));
  // Only Ident-first operator== overloads exist; C++20 rewrites these reversed comparisons to use
  // them.
  EXPECT_TRUE(text == a && "kal_uint32" == a);
  EXPECT_FALSE(a == "kal_uint3" || a == std::string("kal_uint320"));
  std::ostringstream out;
  out << a;
  EXPECT_EQ(out.str(), text);
}

TEST(IdentTest, KeepsTextsWithZeroBytesAndBeyondABlock) {
  const std::string with_zero("a\0b", 3);
  const Ident z(with_zero);
  EXPECT_EQ(z.size(), 3u);
  EXPECT_EQ(z, with_zero);
  // The pool matches by stored size and memcmp, so the zero byte is kept and "a\0b" stays distinct
  // from "a".
  EXPECT_NE(z.id(), Ident("a").id());
  // Longer than one of the pool's blocks, then short names again.
  const std::string huge(3u << 20, 'x');
  // At 3 << 20 bytes this exceeds the pool's 1 << 20 block, so Allocate gives it a block of its
  // own.
  const Ident h(huge);
  EXPECT_EQ(h.size(), huge.size());
  // Allocate reserves one byte past the text, and Intern writes the terminating zero there.
  EXPECT_EQ(h.c_str()[huge.size()], '\0');
  EXPECT_EQ(Ident(huge).id(), h.id());
  // A short name after the huge one must still be carved from the ordinary block and be found
  // again.
  const Ident after("after_the_huge_name");
  EXPECT_EQ(after, "after_the_huge_name");
  EXPECT_EQ(Ident("after_the_huge_name").id(), after.id());
}

TEST(IdentTest, OrdersByteWiseAsStdString) {
  using namespace std::string_literals;
  const std::vector<std::string> texts = {"",     "a",   "ab",         "abc", "abd",          "b",
                                          "B",    "_x",  "a_size",     "a0",  "\xff",         "\x7f",
                                          "a\0b"s, "a\0"s, "struct_10", "struct_9", "struct_gename_1"};
  for (const std::string& x : texts) {
    for (const std::string& y : texts) {
      const int expected = Sign(x.compare(y));
      EXPECT_EQ(Sign(Ident(x) <=> Ident(y)), expected) << x << " / " << y;
      EXPECT_EQ(Sign(Ident(x) <=> y), expected) << x << " / " << y;
      EXPECT_EQ(Sign(Ident(x) <=> std::string_view(y)), expected) << x << " / " << y;
      EXPECT_EQ(Ident(x) == Ident(y), expected == 0);
    }
  }
  std::map<std::string, int> by_string;
  // The transparent std::less<> lets find take a string_view, std::string or char pointer through
  // the mixed <=> overloads without building an Ident.
  std::map<Ident, int, std::less<>> by_ident;
  for (size_t i = 0; i < texts.size(); ++i) {
    by_string.emplace(texts[i], static_cast<int>(i));
    by_ident.emplace(texts[i], static_cast<int>(i));
  }
  std::vector<std::string> string_order, ident_order;
  for (const auto& [k, v] : by_string) string_order.push_back(k);
  for (const auto& [k, v] : by_ident) ident_order.push_back(k.str());
  EXPECT_EQ(ident_order, string_order);
  // Lookups by any text find the interned key.
  EXPECT_EQ(by_ident.find(std::string_view("abd"))->second, 4);
  // The mapped values are positions in texts: "a_size" is 8 and "struct_9" is 15.
  EXPECT_EQ(by_ident.find(std::string("a_size"))->second, 8);
  EXPECT_EQ(by_ident.find("struct_9")->second, 15);
  // "struct_" is a prefix of stored keys but not a key itself, so the lookup must miss.
  EXPECT_EQ(by_ident.find("struct_"), by_ident.end());
}

TEST(IdentTest, ThreadsInterningTheSameNamesGetTheSameEntries) {
  constexpr int kThreads = 4;
  constexpr int kNames = 1 << 14;  // odd strides below visit every name
  std::vector<std::vector<const void*>> ids(kThreads, std::vector<const void*>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ids] {
      // Each thread walks all the names in its own order so that first insertions race.
      for (int k = 0; k < kNames; ++k) {
        // For example, thread 1 has stride 3 and offset 977, so it visits 977, then 980.
        const int i = (k * (2 * t + 1) + t * 977) % kNames;
        // Pool::Intern does its find-or-add under one mutex, so racing first insertions of a text
        // end with a single entry.
        ids[t][i] = Ident("concurrent_name_" + std::to_string(i)).id();
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < kNames; ++i) {
    // ASSERT stops at the first mismatch instead of reporting up to 16384 failures.
    for (int t = 1; t < kThreads; ++t) ASSERT_EQ(ids[t][i], ids[0][i]) << i;
    // Interning again after the threads finish yields the same address, because entries are never
    // moved or freed.
    ASSERT_EQ(Ident("concurrent_name_" + std::to_string(i)).id(), ids[0][i]);
  }
}

}  // namespace
}  // namespace brix
