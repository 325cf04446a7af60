// Constant-expression arithmetic with a defined result for every input.
#include "const_value.h"

#include <cfloat>
#include <cmath>

namespace brix {
namespace {

// Width in bits of an integer word; 0 for words that are not integers.
int IntWidth(uint16_t w) {
  // The unsigned flag is masked off, so a word and its unsigned form have the same width. Any word
  // not listed, the floating ones included, gets 0, which callers treat as not an integer.
  switch (w & ~word::kUnsigned) {
    case word::kChar: return 8;
    case word::kShort: return 16;
    case word::kInt:
    case word::kLong:
    case 0: return 32;  // a lone "unsigned"
    case word::kLongLong: return 64;
    default: return 0;
  }
}

bool IsUnsignedWord(uint16_t w) { return (w & word::kUnsigned) != 0; }

// Truncates to the word's width and, for signed words, copies the top kept bit upward. With width
// 8 signed, 0x1FF is masked to 0xFF, whose bit 7 is set, so the result is -1; unsigned, it stays
// 255. Width 64 returns early because shifting 1 by 64 is undefined, and non-integer words pass
// through.
int64_t Reduce(uint16_t w, uint64_t bits) {
  const int width = IntWidth(w);
  if (width == 0 || width == 64) return static_cast<int64_t>(bits);
  const uint64_t mask = (uint64_t{1} << width) - 1;
  bits &= mask;
  if (!IsUnsignedWord(w) && (bits >> (width - 1)) != 0) bits |= ~mask;
  return static_cast<int64_t>(bits);
}

// Gives a defined result where a plain cast would be undefined. NaN gives 0. Values from 2 to the
// 63rd up to below 2 to the 64th go through uint64_t and wrap, so 2 to the 63rd gives INT64_MIN.
// Larger values give INT64_MAX, and values at or below -2 to the 63rd give INT64_MIN. The literal
// 9223372036854775807.0 is 2 to the 63rd as a double.
int64_t DoubleToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) {
    if (d < 18446744073709551616.0) return static_cast<int64_t>(static_cast<uint64_t>(d));
    return INT64_MAX;
  }
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

double RoundFloat(double d) {
  if (std::isnan(d) || std::isinf(d)) return d;
  if (d > FLT_MAX) return static_cast<double>(FLT_MAX);
  if (d < -FLT_MAX) return -static_cast<double>(FLT_MAX);
  return static_cast<double>(static_cast<float>(d));
}

// A 64-bit unsigned value is read through uint64_t, so i == -1 gives about 1.8e19 rather than -1.
double AsDouble(const ConstValue& v) {
  if (IsFloatWord(v.word)) return v.f;
  if (IsUnsignedWord(v.word) && IntWidth(v.word) == 64) return static_cast<double>(static_cast<uint64_t>(v.i));
  return static_cast<double>(v.i);
}

// Words that take part in arithmetic; char and short are computed as int.
bool IsArithmetic(uint16_t w) { return IntWidth(w) != 0 || IsFloatWord(w); }

}  // namespace

// Invalid values have every field zero. The operations below return an invalid input unchanged or
// give NoValue().
ConstValue NoValue() { return ConstValue{0, false, 0, 0.0}; }

// The integer is stored already reduced to the word, so for a 32-bit signed word 0xFFFFFFFF is
// held as -1.
ConstValue IntValue(uint16_t w, int64_t v) { return ConstValue{w, true, Reduce(w, static_cast<uint64_t>(v)), 0.0}; }

// Only a float word, with or without the unsigned flag, is rounded to float. Double and long
// double values are kept as given, and i is 0.
ConstValue FloatValue(uint16_t w, double v) {
  return ConstValue{w, true, 0, (w & ~word::kUnsigned) == word::kFloat ? RoundFloat(v) : v};
}

bool IsFloatWord(uint16_t w) {
  const uint16_t k = w & ~word::kUnsigned;
  return k == word::kFloat || k == word::kDouble || k == word::kLongDouble;
}

// Picks the word both operands are converted to, testing from the widest down. The checks compare
// whole words, so anything not listed, char and short among them, ends as int. Long with unsigned
// int gives unsigned long, since IntWidth makes both 32 bits.
uint16_t CommonWord(uint16_t a, uint16_t b) {
  auto either = [&](uint16_t w) { return a == w || b == w; };
  if (either(word::kLongDouble)) return word::kLongDouble;
  if (either(word::kDouble)) return word::kDouble;
  if (either(word::kFloat)) return word::kFloat;
  if (either(word::kUnsigned | word::kLongLong)) return word::kUnsigned | word::kLongLong;
  if (either(word::kLongLong)) return word::kLongLong;
  if (either(word::kUnsigned | word::kLong) ||
      (a == word::kLong && b == (word::kUnsigned | word::kInt)) ||
      (b == word::kLong && a == (word::kUnsigned | word::kInt)))
    return word::kUnsigned | word::kLong;
  if (either(word::kLong)) return word::kLong;
  if (either(word::kUnsigned | word::kInt)) return word::kUnsigned | word::kInt;
  return word::kInt;
}

// Invalid values read as 0. Floats are truncated toward zero with the saturation of DoubleToInt64.
int64_t ToInt64(const ConstValue& v) {
  if (!v.valid) return 0;
  return IsFloatWord(v.word) ? DoubleToInt64(v.f) : v.i;
}

bool IsNonZero(const ConstValue& v) {
  if (!v.valid) return false;
  return IsFloatWord(v.word) ? v.f != 0.0 : v.i != 0;
}

// A word that is neither floating nor an integer leaves the value and its word as they were.
ConstValue Convert(const ConstValue& v, uint16_t w) {
  if (!v.valid) return v;
  if (IsFloatWord(w)) return FloatValue(w, AsDouble(v));
  if (IntWidth(w) != 0) return IntValue(w, ToInt64(v));
  return v;
}

// Both operands are converted to the common word first. An operand whose word is not arithmetic
// counts as int, and an invalid one makes the result invalid.
ConstValue Binary(ConstOp op, const ConstValue& a, const ConstValue& b) {
  if (!a.valid || !b.valid) return NoValue();
  const uint16_t aw = IsArithmetic(a.word) ? a.word : word::kInt;
  const uint16_t bw = IsArithmetic(b.word) ? b.word : word::kInt;
  const uint16_t w = CommonWord(aw, bw);
  const ConstValue x = Convert(a, w);
  const ConstValue y = Convert(b, w);
  if (IsFloatWord(w)) {
    const double p = x.f;
    const double q = y.f;
    switch (op) {
      case ConstOp::kAdd: return FloatValue(w, p + q);
      case ConstOp::kSub: return FloatValue(w, p - q);
      case ConstOp::kMul: return FloatValue(w, p * q);
      // Division by zero gives 0 instead of an infinity or NaN.
      case ConstOp::kDiv: return FloatValue(w, q == 0.0 ? 0.0 : p / q);
      case ConstOp::kLt: return IntValue(word::kInt, p < q);
      case ConstOp::kGt: return IntValue(word::kInt, p > q);
      case ConstOp::kLe: return IntValue(word::kInt, p <= q);
      case ConstOp::kGe: return IntValue(word::kInt, p >= q);
      case ConstOp::kEq: return IntValue(word::kInt, p == q);
      case ConstOp::kNe: return IntValue(word::kInt, p != q);
      case ConstOp::kLogAnd: return IntValue(word::kInt, p != 0.0 && q != 0.0);
      case ConstOp::kLogOr: return IntValue(word::kInt, p != 0.0 || q != 0.0);
      default: {
        // The integer-only operators work on the values truncated to long long.
        const ConstValue r = Binary(op, IntValue(word::kLongLong, DoubleToInt64(p)), IntValue(word::kLongLong, DoubleToInt64(q)));
        // The integer result goes back to the floating word, so 7.5 % 2.0 computes 7 % 2 and gives
        // 1.0.
        return FloatValue(w, AsDouble(r));
      }
    }
  }
  const int width = IntWidth(w);
  const bool is_unsigned = IsUnsignedWord(w);
  // Add, subtract, multiply and the bit operators work on uint64_t, where overflow wraps without
  // undefined behavior. IntValue then cuts the result to the word's width.
  const uint64_t ux = static_cast<uint64_t>(x.i);
  const uint64_t uy = static_cast<uint64_t>(y.i);
  // Unsigned values are zero-extended and signed ones sign-extended, so the comparisons of the
  // 64-bit representations order them correctly.
  auto less = [&](void) { return is_unsigned ? ux < uy : x.i < y.i; };
  switch (op) {
    case ConstOp::kAdd: return IntValue(w, static_cast<int64_t>(ux + uy));
    case ConstOp::kSub: return IntValue(w, static_cast<int64_t>(ux - uy));
    case ConstOp::kMul: return IntValue(w, static_cast<int64_t>(ux * uy));
    case ConstOp::kDiv:
      if (uy == 0) return IntValue(w, 0);
      if (is_unsigned) return IntValue(w, static_cast<int64_t>(ux / uy));
      // Dividing by -1 is done as a negation of the unsigned bits, because INT64_MIN / -1
      // overflows. For the same reason, x % -1 gives 0 directly.
      if (y.i == -1) return IntValue(w, static_cast<int64_t>(0 - ux));
      return IntValue(w, x.i / y.i);
    case ConstOp::kMod:
      if (uy == 0) return IntValue(w, 0);
      if (is_unsigned) return IntValue(w, static_cast<int64_t>(ux % uy));
      if (y.i == -1) return IntValue(w, 0);
      return IntValue(w, x.i % y.i);
    case ConstOp::kShl:
    case ConstOp::kShr: {
      // A shift count that is negative or not below the width gives 0, for right shifts of
      // negative values too. In a 32-bit word, 1 << 32 is 0.
      if (y.i < 0 || y.i >= width) return IntValue(w, 0);
      const int n = static_cast<int>(y.i);
      if (op == ConstOp::kShl) return IntValue(w, static_cast<int64_t>(ux << n));
      return IntValue(w, is_unsigned ? static_cast<int64_t>(ux >> n) : (x.i >> n));
    }
    case ConstOp::kLt: return IntValue(word::kInt, less());
    // Greater is neither less nor equal. Equality compares the 64-bit representations, which both
    // values have after conversion to the same word.
    case ConstOp::kGt: return IntValue(word::kInt, !less() && ux != uy);
    case ConstOp::kLe: return IntValue(word::kInt, less() || ux == uy);
    case ConstOp::kGe: return IntValue(word::kInt, !less());
    case ConstOp::kEq: return IntValue(word::kInt, ux == uy);
    case ConstOp::kNe: return IntValue(word::kInt, ux != uy);
    case ConstOp::kAnd: return IntValue(w, static_cast<int64_t>(ux & uy));
    case ConstOp::kOr: return IntValue(w, static_cast<int64_t>(ux | uy));
    case ConstOp::kXor: return IntValue(w, static_cast<int64_t>(ux ^ uy));
    case ConstOp::kLogAnd: return IntValue(word::kInt, ux != 0 && uy != 0);
    case ConstOp::kLogOr: return IntValue(word::kInt, ux != 0 || uy != 0);
  }
  return NoValue();
}

// Unary plus returns the operand untouched, without promoting a narrow word. Logical not always
// gives an int 0 or 1.
ConstValue Unary(ConstUnary op, const ConstValue& v) {
  if (!v.valid) return v;
  if (op == ConstUnary::kPlus) return v;
  if (op == ConstUnary::kLogNot) return IntValue(word::kInt, !IsNonZero(v));
  if (IsFloatWord(v.word)) {
    switch (op) {
      case ConstUnary::kNeg: return FloatValue(v.word, -v.f);
      case ConstUnary::kInc: return FloatValue(v.word, v.f + 1.0);
      case ConstUnary::kDec: return FloatValue(v.word, v.f - 1.0);
      // The remaining operator takes the complement of the long long truncation, so 2.7 becomes 2
      // and then -3.0.
      default: return FloatValue(v.word, static_cast<double>(~DoubleToInt64(v.f)));
    }
  }
  // As in C, char and short operands are promoted to int.
  const uint16_t w = IntWidth(v.word) >= 32 ? v.word : word::kInt;
  const uint64_t u = static_cast<uint64_t>(v.i);
  switch (op) {
    // These run on the unsigned bits and are cut back by IntValue. Negating the most negative
    // 32-bit int gives 2 to the 31st, which Reduce turns back into that same value instead of
    // overflowing.
    case ConstUnary::kNeg: return IntValue(w, static_cast<int64_t>(0 - u));
    case ConstUnary::kNot: return IntValue(w, static_cast<int64_t>(~u));
    case ConstUnary::kInc: return IntValue(w, static_cast<int64_t>(u + 1));
    case ConstUnary::kDec: return IntValue(w, static_cast<int64_t>(u - 1));
    default: return v;
  }
}

}  // namespace brix
