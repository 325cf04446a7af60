// The process-wide pool of interned names: entries are carved from big blocks that are never freed, and
// found again through an open-addressing table of entry addresses.
#include "ident.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <ostream>
#include <vector>

#include "flat_table.h"

namespace brix {

constinit const Ident::Entry Ident::kEmptyEntry{0, {0}};

namespace {

uint64_t Load64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint64_t Load32(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

class Pool {
 public:
  Pool() { slots_.Reserve(size_t{1} << 15); }

  const Ident::Entry* Intern(std::string_view text, uint64_t full_hash) {
    const auto hash = static_cast<uint32_t>(full_hash);
    std::lock_guard<std::mutex> lock(mutex_);
    // A slot keeps the hash beside the entry, so a probe reads an entry only when the hashes agree.
    const auto [slot, added] = slots_.FindOrAdd(hash, [&](const Slot& s) {
      return s.key_hash == hash && s.entry->size == text.size() && std::memcmp(s.entry->text, text.data(), text.size()) == 0;
    });
    if (!added) return slot->entry;
    Ident::Entry* e = Allocate(text.size());
    e->size = static_cast<uint32_t>(text.size());
    std::memcpy(e->text, text.data(), text.size());
    e->text[text.size()] = '\0';
    *slot = Slot{hash, e};
    return e;
  }

 private:
  static constexpr size_t kBlock = size_t{1} << 20;

  struct Slot {
    uint32_t key_hash;
    const Ident::Entry* entry;
    bool empty() const { return entry == nullptr; }
    uint64_t hash() const { return key_hash; }
  };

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
  FlatTable<Slot> slots_;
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

uint64_t HashText(std::string_view s) {
  // Eight bytes at a time, mixed by multiplication; the last (possibly overlapping) word or the short
  // text is read in one piece instead of byte by byte.
  const char* p = s.data();
  const size_t n = s.size();
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  uint64_t last;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      h = (h ^ Load64(p + i)) * 0xff51afd7ed558ccdull;
      h ^= h >> 32;
    }
    last = Load64(p + n - 8);
  } else if (n >= 4) {
    last = Load32(p) | Load32(p + n - 4) << 32;
  } else if (n > 0) {
    last = uint64_t{static_cast<unsigned char>(p[0])} | uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
           uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  } else {
    last = 0;
  }
  // Every byte must reach the low bits that pick the slot: fold the high half down before the last
  // multiplication.
  h = (h ^ last) * 0xff51afd7ed558ccdull;
  h = (h ^ (h >> 32)) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

const Ident::Entry* Ident::Intern(std::string_view text, uint64_t hash) { return ThePool().Intern(text, hash); }

std::ostream& operator<<(std::ostream& out, Ident name) { return out << name.view(); }

}  // namespace brix
