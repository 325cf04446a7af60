// Interning of the identifiers of a declaration parse.
#include "name_table.h"

#include <algorithm>
#include <atomic>

namespace brix {
namespace {

constexpr size_t kInitialNames = 3 << 10;
constexpr size_t kMaxExpectedNames = 3 << 20;

std::atomic<uint64_t> next_epoch{1};

}  // namespace

NameTable::NameTable() { Clear(); }
NameTable::~NameTable() = default;

void NameTable::Clear() {
  epoch_ = next_epoch.fetch_add(1, std::memory_order_relaxed);
  lookup_.Clear();
  lookup_.Reserve(kInitialNames);
  pool_.clear();
}

void NameTable::ReleaseLookup() { lookup_.Clear(); }

void NameTable::ExpectText(size_t bytes) {
  if (!pool_.empty()) return;
  // Firmware headers hold about one distinct name (anonymous ones included) per 80 bytes.
  lookup_.Reserve(std::clamp(bytes / 80, kInitialNames, kMaxExpectedNames));
}

Name* NameTable::Intern(std::string_view text) {
  if (lookup_.capacity() == 0) {
    // Released after the grammar finished: the names kept are entered again.
    lookup_.Reserve(std::max(kInitialNames, pool_.size() + 1));
    for (Name& n : pool_) lookup_.Add(Slot{HashText(n.text()), &n});
  }
  const uint64_t hash = HashText(text);
  const auto [slot, added] = lookup_.FindOrAdd(hash, [&](const Slot& s) { return s.key_hash == hash && s.name->text() == text; });
  if (!added) return slot->name;
  Name& n = pool_.emplace_back();
  n.ident = Ident(text, hash);
  n.index = static_cast<uint32_t>(pool_.size() - 1);
  *slot = Slot{hash, &n};
  return &n;
}

}  // namespace brix
