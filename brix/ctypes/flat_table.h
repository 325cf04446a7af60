// The one hash table of brix's hot lookups: open addressing with linear probing over a power-of-two
// array of slots. A slot holds whatever its user needs (a hash beside a pointer, a key and a value);
// a slot of zero bytes is empty, so a large table is zero-filled on request and pages that no key
// reaches are never touched.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace brix {

// A hash of an address for tables keyed by address: every bit of the address reaches the low bits.
inline uint64_t HashAddress(const void* p) {
  const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}

// `Slot` is trivially copyable, all zero bytes when empty, and gives
//   bool empty() const;       true only for the all-zero slot
//   uint64_t hash() const;    the hash it was added under (its home is hash & (capacity - 1))
// At most MaxLoadQuarters quarters of the slots are in use; the table doubles before more would be.
template <class Slot, unsigned MaxLoadQuarters = 2>
class FlatTable {
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
  static_assert(MaxLoadQuarters >= 1 && MaxLoadQuarters <= 3);

 public:
  static constexpr size_t kMinSlots = 64;

  size_t size() const { return count_; }
  size_t capacity() const { return slots_ ? mask_ + 1 : 0; }

  // Makes room for `count` slots in use without growing; the slots in use stay.
  void Reserve(size_t count) {
    size_t slots = kMinSlots;
    while (slots * MaxLoadQuarters < count * 4) slots *= 2;
    if (slots > capacity()) Rehash(slots);
  }
  // Frees every slot.
  void Clear() {
    slots_.reset();
    mask_ = 0;
    count_ = 0;
  }

  // The slot under `hash` that match(slot) accepts, or null.
  template <class Match>
  Slot* Find(uint64_t hash, Match match) const {
    if (!slots_) return nullptr;
    for (size_t i = hash & mask_; !slots_[i].empty(); i = (i + 1) & mask_)
      if (match(slots_[i])) return &slots_[i];
    return nullptr;
  }
  // The slot under `hash` that match(slot) accepts (second: false), or else a new empty slot at its
  // place, which the caller fills before the next change of the table (second: true).
  template <class Match>
  std::pair<Slot*, bool> FindOrAdd(uint64_t hash, Match match) {
    if (!slots_) Rehash(kMinSlots);
    size_t i = hash & mask_;
    for (; !slots_[i].empty(); i = (i + 1) & mask_)
      if (match(slots_[i])) return {&slots_[i], false};
    if ((count_ + 1) * 4 > (mask_ + 1) * MaxLoadQuarters) {
      Rehash((mask_ + 1) * 2);
      i = EmptyFor(hash);
    }
    ++count_;
    return {&slots_[i], true};
  }
  // Adds a slot whose key is not in the table.
  void Add(const Slot& slot) {
    if (!slots_ || (count_ + 1) * 4 > (mask_ + 1) * MaxLoadQuarters) Rehash(std::max(kMinSlots, capacity() * 2));
    slots_[EmptyFor(slot.hash())] = slot;
    ++count_;
  }

  // Every slot in use, in table order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (size_t i = 0; i < capacity(); ++i)
      if (!slots_[i].empty()) visit(slots_[i]);
  }

 private:
  struct Free {
    void operator()(Slot* slots) const { std::free(slots); }
  };

  size_t EmptyFor(uint64_t hash) const {
    size_t i = hash & mask_;
    while (!slots_[i].empty()) i = (i + 1) & mask_;
    return i;
  }
  void Rehash(size_t slots) {
    Slot* table = static_cast<Slot*>(std::calloc(slots, sizeof(Slot)));
    if (!table) throw std::bad_alloc();
    std::unique_ptr<Slot[], Free> old(table);
    const size_t old_slots = capacity();
    old.swap(slots_);
    mask_ = slots - 1;
    for (size_t k = 0; k < old_slots; ++k)
      if (!old[k].empty()) slots_[EmptyFor(old[k].hash())] = old[k];
  }

  std::unique_ptr<Slot[], Free> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace brix
