// The flat hash table: keys stay findable through growth, reservation and long probe runs that wrap
// around the end of the slots.
#include "flat_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brix {
namespace {

// A key of 0 is no key; `home` chooses the hash, so a test can pile keys on one slot.
struct TestSlot {
  uint32_t key;
  uint32_t value;
  uint64_t home;
  bool empty() const { return key == 0; }
  uint64_t hash() const { return home; }
};

template <unsigned Quarters>
void FillAndCheck(size_t count, uint64_t (*home_of)(uint32_t), size_t reserve) {
  FlatTable<TestSlot, Quarters> table;
  if (reserve) table.Reserve(reserve);
  const size_t reserved = table.capacity();
  auto match = [](uint32_t key) { return [key](const TestSlot& s) { return s.key == key; }; };
  for (uint32_t k = 1; k <= count; ++k) {
    const auto [slot, added] = table.FindOrAdd(home_of(k), match(k));
    ASSERT_TRUE(added) << k;
    *slot = TestSlot{k, k * 3, home_of(k)};
    // The earlier keys are all still there after each growth.
    if ((k & (k - 1)) == 0) {
      for (uint32_t j = 1; j <= k; ++j) ASSERT_NE(table.Find(home_of(j), match(j)), nullptr) << j << " after " << k;
    }
  }
  EXPECT_EQ(table.size(), count);
  EXPECT_LE(table.size() * 4, table.capacity() * Quarters);
  if (reserve >= count) {
    EXPECT_EQ(table.capacity(), reserved) << "a reserved table must not grow";
  }
  for (uint32_t k = 1; k <= count; ++k) {
    const auto [slot, added] = table.FindOrAdd(home_of(k), match(k));
    EXPECT_FALSE(added) << k;
    EXPECT_EQ(slot->value, k * 3);
  }
  EXPECT_EQ(table.Find(home_of(static_cast<uint32_t>(count + 1)), match(static_cast<uint32_t>(count + 1))), nullptr);
  std::vector<int> seen(count + 1, 0);
  table.ForEach([&](const TestSlot& s) { ++seen[s.key]; });
  for (uint32_t k = 1; k <= count; ++k) EXPECT_EQ(seen[k], 1) << k;
  table.Clear();
  EXPECT_EQ(table.capacity(), 0u);
  EXPECT_EQ(table.Find(home_of(1), match(1)), nullptr);
}

uint64_t Spread(uint32_t k) { return HashAddress(reinterpret_cast<const void*>(uintptr_t{k} * 16)); }
uint64_t LastSlot(uint32_t) { return ~uint64_t{0}; }  // every key at the last slot: every run wraps

TEST(FlatTable, KeysStayFindableThroughGrowth) {
  FillAndCheck<2>(5000, Spread, 0);
  FillAndCheck<3>(5000, Spread, 0);
  FillAndCheck<2>(300, LastSlot, 0);
  FillAndCheck<3>(300, LastSlot, 0);
  FillAndCheck<3>(3000, Spread, 3000);
}

TEST(FlatTable, AddEntersKnownNewKeys) {
  FlatTable<TestSlot> table;
  for (uint32_t k = 1; k <= 1000; ++k) table.Add(TestSlot{k, k, LastSlot(k) - k % 7});
  EXPECT_EQ(table.size(), 1000u);
  for (uint32_t k = 1; k <= 1000; ++k) {
    const TestSlot* s = table.Find(LastSlot(k) - k % 7, [k](const TestSlot& t) { return t.key == k; });
    ASSERT_NE(s, nullptr) << k;
    EXPECT_EQ(s->value, k);
  }
}

}  // namespace
}  // namespace brix
