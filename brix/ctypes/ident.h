// Interned names of the type model: one pointer wide, equal texts share one entry, entries live until
// the process exits.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace brix {

// The hash of a name's text, shared by the model's pool and the reader's name table; every byte
// reaches the low bits.
uint64_t HashText(std::string_view text);

class Ident {
 public:
  // The stored form of a name: its length, the text and a zero byte.
  struct Entry {
    uint32_t size;
    char text[1];
  };

  // The empty name.
  Ident() noexcept : entry_(&kEmptyEntry) {}
  // Interns the text (thread-safe). Implicit, so that a model field can be set from any text.
  Ident(std::string_view text) : Ident(text, HashText(text)) {}
  Ident(const std::string& text) : Ident(std::string_view(text)) {}
  Ident(const char* text) : Ident(std::string_view(text)) {}

  // Interns a text whose HashText the caller already has.
  Ident(std::string_view text, uint64_t hash) : entry_(text.empty() ? &kEmptyEntry : Intern(text, hash)) {}

  const char* c_str() const noexcept { return entry_->text; }
  const char* data() const noexcept { return entry_->text; }
  size_t size() const noexcept { return entry_->size; }
  bool empty() const noexcept { return entry_->size == 0; }
  std::string_view view() const noexcept { return {entry_->text, entry_->size}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  // Equal for equal texts: the address of the shared entry.
  const void* id() const noexcept { return entry_; }

  friend bool operator==(Ident a, Ident b) noexcept { return a.entry_ == b.entry_; }
  friend bool operator==(Ident a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(Ident a, const std::string& b) noexcept { return a.view() == std::string_view(b); }
  friend bool operator==(Ident a, const char* b) noexcept { return a.view() == std::string_view(b); }

  // Byte-wise by text, as std::string orders.
  friend std::strong_ordering operator<=>(Ident a, Ident b) noexcept {
    return a.entry_ == b.entry_ ? std::strong_ordering::equal : a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(Ident a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(Ident a, const std::string& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(Ident a, const char* b) noexcept { return a.view() <=> std::string_view(b); }

 private:
  static const Entry* Intern(std::string_view text, uint64_t hash);
  static const Entry kEmptyEntry;

  const Entry* entry_;
};

inline std::string operator+(const std::string& a, Ident b) { return a + std::string(b.view()); }
inline std::string operator+(Ident a, const std::string& b) { return std::string(a.view()) + b; }
inline std::string operator+(const char* a, Ident b) { return a + std::string(b.view()); }
inline std::string operator+(Ident a, const char* b) { return std::string(a.view()) + b; }

std::ostream& operator<<(std::ostream& out, Ident name);

}  // namespace brix
