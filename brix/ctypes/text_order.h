// Sorting by text for the stores of a declaration parse, whose names share long prefixes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brix {

// The order of `count` items by the byte order of their texts (text(i) for item i), equal texts by
// `before(i, j)`. The texts are compared eight bytes at a time as integers kept beside the item, and
// only items whose first bytes agree are read further: names with long common prefixes cost a few
// reads each instead of a byte comparison of the whole prefix for every pair that a sort compares.
template <class Text, class Before>
std::vector<uint32_t> OrderByText(size_t count, Text text, Before before) {
  struct Key {
    uint64_t chunk;  // bytes depth..depth+7 of the text, big-endian, zero after its end
    uint32_t rest;   // bytes left from depth, 9 for more than eight
    uint32_t item;
  };
  std::vector<Key> keys(count);
  for (size_t i = 0; i < count; ++i) keys[i].item = static_cast<uint32_t>(i);
  // Ranges still to sort from a depth on; a list rather than recursion, as texts may share long prefixes.
  struct Range {
    size_t first, last, depth;
  };
  std::vector<Range> work{{0, count, 0}};
  while (!work.empty()) {
    const Range r = work.back();
    work.pop_back();
    Key* const first = keys.data() + r.first;
    Key* const last = keys.data() + r.last;
    for (Key* k = first; k != last; ++k) {
      const std::string_view t = text(k->item);
      const size_t left = t.size() > r.depth ? t.size() - r.depth : 0;
      uint64_t chunk = 0;
      for (size_t b = 0; b < 8; ++b) chunk = chunk << 8 | (b < left ? static_cast<unsigned char>(t[r.depth + b]) : 0u);
      k->chunk = chunk;
      k->rest = static_cast<uint32_t>(std::min<size_t>(left, 9));
    }
    std::sort(first, last, [&](const Key& a, const Key& b) {
      if (a.chunk != b.chunk) return a.chunk < b.chunk;
      if (a.rest != b.rest) return a.rest < b.rest;
      return a.rest < 9 && before(a.item, b.item);
    });
    for (Key* group = first; group != last;) {
      Key* end = group + 1;
      while (end != last && end->chunk == group->chunk && end->rest == group->rest) ++end;
      if (group->rest == 9 && end - group > 1)
        work.push_back({static_cast<size_t>(group - keys.data()), static_cast<size_t>(end - keys.data()), r.depth + 8});
      group = end;
    }
  }
  std::vector<uint32_t> order;
  order.reserve(count);
  for (const Key& k : keys) order.push_back(k.item);
  return order;
}

}  // namespace brix
