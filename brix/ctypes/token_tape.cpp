// Recording and replay of the tokens of one declaration parse.
#include "token_tape.h"

#include <bit>

namespace brix {

void TokenTape::Reserve(size_t bytes) {
  // A firmware header holds about one token per five bytes, one name per thirteen and a constant per
  // ninety; a larger share only makes the streams grow as usual. Reserved pages that are never
  // written take no memory.
  codes_.reserve(bytes / 4);
  names_.reserve(bytes / 12);
  numbers_.reserve(bytes / 64);
}

void TokenTape::RecordConstant(const ConstValue& v) {
  // A scanned constant is always valid and leaves the other half of its value zero.
  const bool is_float = IsFloatWord(v.word);
  if (!v.valid || (is_float ? v.i != 0 : std::bit_cast<uint64_t>(v.f) != 0)) exact_ = false;
  codes_.push_back(v.word);
  numbers_.push_back(is_float ? std::bit_cast<int64_t>(v.f) : v.i);
}

void TokenTape::Finish(const ParseContext& ctx) {
  recorded_by_ = &ctx;
  recorded_epoch_ = ctx.names.epoch();
}

void TokenTape::Rewind(ParseContext& ctx) {
  target_ = &ctx;
  errors_at_start_ = ctx.position.ErrorCount();
  const bool same_names = &ctx == recorded_by_ && ctx.names.epoch() == recorded_epoch_;
  code_at_ = same_names ? 0 : codes_.size();
  name_at_ = number_at_ = made_at_ = 0;
}

ConstValue TokenTape::NextConstant() {
  const uint16_t w = codes_[code_at_++];
  const int64_t bits = numbers_[number_at_++];
  return IsFloatWord(w) ? ConstValue{w, true, 0, std::bit_cast<double>(bits)} : ConstValue{w, true, bits, 0.0};
}

void TokenTape::Clear() {
  StopReplay();
  std::vector<uint16_t>().swap(codes_);
  std::vector<uint32_t>().swap(names_);
  std::vector<int64_t>().swap(numbers_);
  std::vector<uint32_t>().swap(made_names_);
  recorded_by_ = nullptr;
  recorded_epoch_ = 0;
  exact_ = true;
}

size_t TokenTape::MemoryBytes() const {
  return codes_.size() * sizeof(uint16_t) + (names_.size() + made_names_.size()) * sizeof(uint32_t) +
         numbers_.size() * sizeof(int64_t);
}

}  // namespace brix
