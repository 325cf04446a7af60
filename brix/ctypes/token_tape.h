// The tokens one parse received from the scanner, kept so that a later parse of the same text can
// receive them again without scanning. Which identifiers are type names depends only on scopes and
// flags that the grammar sets the same way on every platform, so the tokens are the same on each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "c_grammar.hpp"
#include "const_value.h"
#include "parse_context.h"

namespace brix {

// Layout: one 16-bit code per token; a CONSTANT is followed by a second code, the word of its value.
// Beside the codes, the name of each IDENTIFIER and TYPE_NAME as its index in the recording context's
// name table, and the value of each CONSTANT (the integer, or the bits of the floating value). A
// replay goes to the recording context only, while it keeps its names.
class TokenTape {
 public:
  // --- recording (the scanner's entry calls Record for every token it gives the grammar) ---
  // Sizes the streams for a text of `bytes` bytes, so that a recording seldom moves them.
  void Reserve(size_t bytes);
  void Record(int token, const CDECL_YYSTYPE& value) {
    if (token < 0 || token > UINT16_MAX) {
      exact_ = false;
      return;
    }
    codes_.push_back(static_cast<uint16_t>(token));
    if (token == IDENTIFIER || token == TYPE_NAME)
      names_.push_back(value.name->index);
    else if (token == CONSTANT)
      RecordConstant(value.value);
  }
  // A name the grammar made rather than read (an anonymous tag's). A replay's grammar makes the same
  // names in the same order, and takes them from the tape instead of interning them again.
  void RecordMadeName(const Name* name) { made_names_.push_back(name->index); }
  // False once a token could not be kept exactly; such a recording must not be replayed.
  bool exact() const { return exact_; }
  // Ends a recording made for the grammar of `ctx`.
  void Finish(const ParseContext& ctx);

  // --- replay ---
  // Hands out the tokens again from the first to `ctx`, which must be the recording context with the
  // same names; any other gets no token (and its grammar a syntax error).
  void Rewind(ParseContext& ctx);
  bool replaying() const { return target_ != nullptr; }
  // The next token and its value; the end (0) once all are given or once the context has reported
  // anything, since a replay that reports is thrown away.
  int Next(CDECL_YYSTYPE* value) {
    if (code_at_ >= codes_.size() || target_->position.ErrorCount() != errors_at_start_) return 0;
    const int token = codes_[code_at_++];
    if (token == IDENTIFIER || token == TYPE_NAME) {
      value->name = target_->names.At(names_[name_at_++]);
    } else if (token == CONSTANT) {
      value->value = NextConstant();
    }
    return token;
  }
  // The next name the recording's grammar made, or null when none is left.
  Name* NextMadeName() { return made_at_ < made_names_.size() ? target_->names.At(made_names_[made_at_++]) : nullptr; }
  void StopReplay() { target_ = nullptr; }

  void Clear();
  size_t token_count() const { return codes_.size() - numbers_.size(); }
  // Bytes the recorded tokens take.
  size_t MemoryBytes() const;

 private:
  void RecordConstant(const ConstValue& v);
  ConstValue NextConstant();

  std::vector<uint16_t> codes_;
  std::vector<uint32_t> names_;
  std::vector<int64_t> numbers_;
  std::vector<uint32_t> made_names_;
  bool exact_ = true;

  const ParseContext* recorded_by_ = nullptr;
  uint64_t recorded_epoch_ = 0;

  // While replaying.
  ParseContext* target_ = nullptr;
  size_t code_at_ = 0, name_at_ = 0, number_at_ = 0, made_at_ = 0;
  size_t errors_at_start_ = 0;
};

}  // namespace brix
