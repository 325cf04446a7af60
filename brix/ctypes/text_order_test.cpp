// OrderByText must give exactly the order of a stable sort by std::string_view comparison, whatever
// prefixes the texts share and however long they are.
#include "text_order.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace brix {
namespace {

std::vector<uint32_t> Expected(const std::vector<std::string>& texts) {
  std::vector<uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return std::string_view(texts[a]) < std::string_view(texts[b]); });
  return order;
}

std::vector<uint32_t> Got(const std::vector<std::string>& texts) {
  return OrderByText(texts.size(), [&](uint32_t i) { return std::string_view(texts[i]); }, std::less<uint32_t>());
}

TEST(OrderByText, SameAsAStableSortOfTheTexts) {
  const std::string shared(40, 'p');
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      // prefixes of one another, at and around the eight-byte steps, and equal texts kept in order
      {"abcdefgh", "abcdefghi", "abcdefg", "", "abcdefgh", "abcdefghij", "abcdefgh", "b", "a"},
      // zero bytes and bytes above 0x7f order as unsigned bytes
      {std::string("ab\0", 3), "ab", std::string("ab\0\0", 4), "ab\x80", "ab\x7f", "\xff", "abc"},
      // long common prefixes with the difference early, late and at the very end
      {shared + "field_10_value", shared + "field_1_value", shared + "field_2_value", shared, shared + "field_1_value",
       shared + "field_1_valuf", "q" + shared},
  };
  for (const auto& texts : cases) EXPECT_EQ(Got(texts), Expected(texts));

  // Many names in the shape of a firmware header's, with repeats.
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    names.push_back("srv_module" + std::to_string(random() % 17) + "_record_" + std::to_string(random() % 300) +
                    (random() % 2 ? "_context_info_struct" : "_struct"));
  }
  EXPECT_EQ(Got(names), Expected(names));
}

// Two texts that agree on a megabyte are told apart by reading on, not by nesting a call per step.
TEST(OrderByText, TextsSharingAVeryLongPrefix) {
  const std::string prefix(size_t{1} << 20, 'x');
  const std::vector<std::string> texts = {prefix + "b", prefix + "a", prefix};
  EXPECT_EQ(Got(texts), (std::vector<uint32_t>{2, 1, 0}));
}

}  // namespace
}  // namespace brix
