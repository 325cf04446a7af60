// Constant values of the C declaration reader and the arithmetic of its constant expressions.
// Every operation has a defined result: division or remainder by zero gives 0, the most negative
// value divided by -1 wraps to itself, a shift by a negative amount or by the width or more gives 0,
// and signed overflow wraps around in two's complement.
#pragma once

#include <cstdint>

namespace brix {

// Base-type words (upper half of a type code) that constants carry.
namespace word {
inline constexpr uint16_t kVoid = 0x0001;
inline constexpr uint16_t kChar = 0x0002;
inline constexpr uint16_t kShort = 0x0004;
inline constexpr uint16_t kInt = 0x0008;
inline constexpr uint16_t kLong = 0x0010;
inline constexpr uint16_t kLongLong = 0x0020;
inline constexpr uint16_t kFloat = 0x0040;
inline constexpr uint16_t kDouble = 0x0080;
inline constexpr uint16_t kLongDouble = 0x0100;
inline constexpr uint16_t kEnum = 0x0200;
inline constexpr uint16_t kStruct = 0x0400;
inline constexpr uint16_t kUnion = 0x0800;
inline constexpr uint16_t kTypedef = 0x1000;
inline constexpr uint16_t kUnsigned = 0x8000;
}  // namespace word

// A constant: a base-type word and its value. Integers are kept in `i` reduced to the width of their
// word (1 byte for char, 2 for short, 4 for int and long, 8 for long long), sign-extended for signed
// words and zero-extended for unsigned ones; float, double and long double are kept in `f` (a float
// rounded to single precision). `valid` is false for "no value" (sizeof of an expression, a cast
// that failed, an object without an initializer); operations on no value give no value.
struct ConstValue {
  uint16_t word;
  bool valid;
  int64_t i;
  double f;
};

enum class ConstOp { kAdd, kSub, kMul, kDiv, kMod, kShl, kShr, kLt, kGt, kLe, kGe, kEq, kNe, kAnd, kOr, kXor, kLogAnd, kLogOr };
enum class ConstUnary { kNeg, kPlus, kNot, kLogNot, kInc, kDec };

ConstValue NoValue();
ConstValue IntValue(uint16_t w, int64_t v);
ConstValue FloatValue(uint16_t w, double v);

bool IsFloatWord(uint16_t w);
// The common type of two operands (the first rule that applies: long double, double, float,
// unsigned long long, long long, unsigned long (also long with unsigned int), long, unsigned int, int).
uint16_t CommonWord(uint16_t a, uint16_t b);
// The value converted to the word; words that name no arithmetic type keep the value unchanged.
ConstValue Convert(const ConstValue& v, uint16_t w);
ConstValue Binary(ConstOp op, const ConstValue& a, const ConstValue& b);
ConstValue Unary(ConstUnary op, const ConstValue& v);
// The value as a 64-bit integer (floating values truncated and clamped; no value gives 0).
int64_t ToInt64(const ConstValue& v);
bool IsNonZero(const ConstValue& v);

}  // namespace brix
