// Interning of the identifiers of a declaration parse.
#include "name_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace brix {
namespace {

constexpr size_t kTextBlock = 1 << 16;
constexpr size_t kInitialSlots = 1 << 12;
constexpr size_t kMaxExpectedSlots = 1 << 22;

std::atomic<uint64_t> next_epoch{1};

}  // namespace

NameTable::NameTable() { Clear(); }
NameTable::~NameTable() = default;

void NameTable::Clear() {
  epoch_ = next_epoch.fetch_add(1, std::memory_order_relaxed);
  NewLookup(kInitialSlots);
  pool_.clear();
  text_blocks_.clear();
  text_left_ = 0;
  text_next_ = nullptr;
}

void NameTable::NewLookup(size_t slots) {
  // Zeroed on request: pages of a large table that no name reaches are never touched.
  Slot* table = static_cast<Slot*>(std::calloc(slots, sizeof(Slot)));
  if (!table) throw std::bad_alloc();
  slots_.reset(table);
  mask_ = slots - 1;
}

void NameTable::ReleaseLookup() {
  slots_.reset();
  mask_ = 0;
}

void NameTable::RebuildLookup() {
  size_t slots = kInitialSlots;
  while (slots * 3 < (pool_.size() + 1) * 4) slots *= 2;
  NewLookup(slots);
  for (Name& n : pool_) InsertSlot(Slot{n.hash, &n});
}

void NameTable::InsertSlot(Slot slot) {
  size_t j = slot.hash & mask_;
  while (slots_[j].name) j = (j + 1) & mask_;
  slots_[j] = slot;
}

void NameTable::ExpectText(size_t bytes) {
  if (!pool_.empty() || !slots_) return;
  // Firmware headers hold about one distinct name (anonymous ones included) per 80 bytes; the table
  // keeps at most three quarters of its slots in use, so this size is seldom doubled.
  size_t slots = kInitialSlots;
  while (slots < bytes / 64 && slots < kMaxExpectedSlots) slots *= 2;
  if (slots > mask_ + 1) NewLookup(slots);
}

Name* NameTable::Intern(std::string_view text) {
  if (!slots_) RebuildLookup();
  const uint64_t hash = HashText(text);
  size_t i = hash & mask_;
  // The slots keep the hash beside the name, so a probe touches a name only when the hashes agree.
  for (; slots_[i].name; i = (i + 1) & mask_) {
    if (slots_[i].hash == hash && slots_[i].name->text == text) return slots_[i].name;
  }
  if ((pool_.size() + 1) * 4 > (mask_ + 1) * 3) {
    std::unique_ptr<Slot[], FreeSlots> old = std::move(slots_);
    const size_t old_slots = mask_ + 1;
    NewLookup(old_slots * 2);
    for (size_t k = 0; k < old_slots; ++k)
      if (old[k].name) InsertSlot(old[k]);
    i = hash & mask_;
    while (slots_[i].name) i = (i + 1) & mask_;
  }
  if (text.size() > text_left_) {
    const size_t block = std::max(kTextBlock, text.size());
    text_blocks_.emplace_back(new char[block]);
    text_next_ = text_blocks_.back().get();
    text_left_ = block;
  }
  std::memcpy(text_next_, text.data(), text.size());
  std::string_view stored(text_next_, text.size());
  text_next_ += text.size();
  text_left_ -= text.size();
  Name& n = pool_.emplace_back();
  n.text = stored;
  n.hash = hash;
  slots_[i] = Slot{hash, &n};
  return &n;
}

}  // namespace brix
