// The process-wide pool of interned names: entries are carved from big blocks that are never freed, and
// found again through an open-addressing table of entry addresses.
#include "ident.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <ostream>
#include <vector>

namespace brix {

constinit const Ident::Entry Ident::kEmptyEntry{0, {0}};

namespace {

uint32_t HashText(std::string_view s) {
  // Eight bytes at a time, mixed by multiplication; the tail is read byte by byte.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < s.size(); ++k) tail |= uint64_t{static_cast<unsigned char>(s[i + k])} << (8 * k);
  h = (h ^ tail) * 0xc4ceb9fe1a85ec53ull;
  return static_cast<uint32_t>(h ^ (h >> 29));
}

class Pool {
 public:
  const Ident::Entry* Intern(std::string_view text) {
    const uint32_t hash = HashText(text);
    std::lock_guard<std::mutex> lock(mutex_);
    size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    // A slot keeps the hash beside the entry, so a probe reads an entry only when the hashes agree.
    for (; slots_[i].entry != nullptr; i = (i + 1) & mask) {
      const Ident::Entry* e = slots_[i].entry;
      if (slots_[i].hash == hash && e->size == text.size() && std::memcmp(e->text, text.data(), text.size()) == 0)
        return e;
    }
    if ((count_ + 1) * 2 > slots_.size()) {
      Grow();
      mask = slots_.size() - 1;
      i = hash & mask;
      while (slots_[i].entry) i = (i + 1) & mask;
    }
    Ident::Entry* e = Allocate(text.size());
    e->size = static_cast<uint32_t>(text.size());
    std::memcpy(e->text, text.data(), text.size());
    e->text[text.size()] = '\0';
    slots_[i] = Slot{hash, e};
    ++count_;
    return e;
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 20;

  struct Slot {
    uint32_t hash;
    const Ident::Entry* entry;
  };

  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2, Slot{0, nullptr});
    const size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
      if (!slot.entry) continue;
      size_t j = slot.hash & mask;
      while (bigger[j].entry) j = (j + 1) & mask;
      bigger[j] = slot;
    }
    slots_.swap(bigger);
  }

  // Room for an entry of `length` text bytes, aligned for its header.
  Ident::Entry* Allocate(size_t length) {
    const size_t need = (offsetof(Ident::Entry, text) + length + 1 + alignof(Ident::Entry) - 1) &
                        ~(alignof(Ident::Entry) - 1);
    if (need > left_) {
      // A name longer than a block gets a block of its own; the rest of the current block stays in use.
      const size_t size = std::max(kBlock, need);
      char* block = static_cast<char*>(::operator new(size));
      blocks_.push_back(block);
      if (size == kBlock || left_ == 0) {
        next_ = block;
        left_ = size;
      } else {
        return reinterpret_cast<Ident::Entry*>(block);
      }
    }
    Ident::Entry* e = reinterpret_cast<Ident::Entry*>(next_);
    next_ += need;
    left_ -= need;
    return e;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_ = std::vector<Slot>(size_t{1} << 16, Slot{0, nullptr});
  size_t count_ = 0;
  std::vector<char*> blocks_;  // kept so that the blocks stay reachable until exit
  char* next_ = nullptr;
  size_t left_ = 0;
};

// Never destroyed: names may be used by other objects' destructors at exit.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

const Ident::Entry* Ident::Intern(std::string_view text) { return ThePool().Intern(text); }

std::ostream& operator<<(std::ostream& out, Ident name) { return out << name.view(); }

}  // namespace brix
