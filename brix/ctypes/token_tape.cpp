// Recording and replay of the tokens of one declaration parse.
#include "token_tape.h"

#include <bit>

namespace brix {
uint32_t TokenTape::NameIndex(Name* name) {
  const auto [slot, added] = slots_.FindOrAdd(HashAddress(name), [&](const Slot& s) { return s.name == name; });
  if (!added) return slot->index;
  const uint32_t index = static_cast<uint32_t>(text_ends_.size());
  texts_.append(name->text);
  text_ends_.push_back(static_cast<uint32_t>(texts_.size()));
  if (texts_.size() > UINT32_MAX) exact_ = false;
  *slot = Slot{name, index};
  return index;
}

void TokenTape::Reserve(size_t bytes) {
  // A firmware header holds about one token per five bytes, one name per thirteen, a constant per
  // ninety and a distinct name per hundred and thirty; a larger share only makes the streams grow
  // as usual. Reserved pages that are never written take no memory.
  codes_.reserve(bytes / 4);
  names_.reserve(bytes / 12);
  numbers_.reserve(bytes / 64);
  slots_.Reserve(bytes / 128);
}

void TokenTape::RecordConstant(const ConstValue& v) {
  // A scanned constant is always valid and leaves the other half of its value zero.
  const bool is_float = IsFloatWord(v.word);
  if (!v.valid || (is_float ? v.i != 0 : std::bit_cast<uint64_t>(v.f) != 0)) exact_ = false;
  codes_.push_back(v.word);
  numbers_.push_back(is_float ? std::bit_cast<int64_t>(v.f) : v.i);
}

void TokenTape::Finish(const ParseContext& ctx) {
  recorded_names_.assign(text_ends_.size(), nullptr);
  slots_.ForEach([&](const Slot& s) { recorded_names_[s.index] = s.name; });
  recorded_by_ = &ctx;
  recorded_epoch_ = ctx.names.epoch();
  slots_.Clear();
}

void TokenTape::Rewind(ParseContext& ctx) {
  target_ = &ctx;
  errors_at_start_ = ctx.position.ErrorCount();
  if (&ctx == recorded_by_ && ctx.names.epoch() == recorded_epoch_)
    interned_ = recorded_names_;
  else
    interned_.assign(text_ends_.size(), nullptr);
  code_at_ = name_at_ = number_at_ = 0;
}

Name* TokenTape::InternName(uint32_t index) {
  const uint32_t begin = index == 0 ? 0 : text_ends_[index - 1];
  return interned_[index] = target_->Intern(std::string_view(texts_).substr(begin, text_ends_[index] - begin));
}

ConstValue TokenTape::NextConstant() {
  const uint16_t w = codes_[code_at_++];
  const int64_t bits = numbers_[number_at_++];
  return IsFloatWord(w) ? ConstValue{w, true, 0, std::bit_cast<double>(bits)} : ConstValue{w, true, bits, 0.0};
}

void TokenTape::StopReplay() {
  target_ = nullptr;
  std::vector<Name*>().swap(interned_);
}

void TokenTape::Clear() {
  StopReplay();
  std::vector<uint16_t>().swap(codes_);
  std::vector<uint32_t>().swap(names_);
  std::vector<int64_t>().swap(numbers_);
  std::string().swap(texts_);
  std::vector<uint32_t>().swap(text_ends_);
  slots_.Clear();
  std::vector<Name*>().swap(recorded_names_);
  recorded_by_ = nullptr;
  recorded_epoch_ = 0;
  token_count_ = 0;
  exact_ = true;
}

size_t TokenTape::MemoryBytes() const {
  return codes_.size() * sizeof(uint16_t) + names_.size() * sizeof(uint32_t) + numbers_.size() * sizeof(int64_t) + texts_.size() +
         text_ends_.size() * sizeof(uint32_t);
}

}  // namespace brix
