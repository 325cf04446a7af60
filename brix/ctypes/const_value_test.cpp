// Constant-expression arithmetic: common types, conversions and the defined results of operations
// that C leaves undefined.
#include "const_value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brix {
namespace {

// The unsigned flag, combined with a base word to form that word's unsigned variant, as in
// word::kInt | kU for unsigned int.
constexpr uint16_t kU = word::kUnsigned;

// Each row is checked in both operand orders, so CommonWord must give the same word whichever
// operand comes first.
TEST(ConstValue, CommonWordFollowsTheFirstMatchingRule) {
  const struct {
    uint16_t a, b, common;
  } cases[] = {
      {word::kChar, word::kShort, word::kInt},
      {word::kChar | kU, word::kInt, word::kInt},
      {word::kInt, word::kInt | kU, word::kInt | kU},
      {word::kLong, word::kInt | kU, word::kLong | kU},
      {word::kLong, word::kInt, word::kLong},
      {word::kLongLong, word::kLong | kU, word::kLongLong},
      {word::kLongLong | kU, word::kLongLong, word::kLongLong | kU},
      {word::kFloat, word::kLongLong | kU, word::kFloat},
      {word::kFloat, word::kDouble, word::kDouble},
      {word::kLongDouble, word::kDouble, word::kLongDouble},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommonWord(c.a, c.b), c.common) << c.a << " " << c.b;
    EXPECT_EQ(CommonWord(c.b, c.a), c.common) << c.b << " " << c.a;
  }
}

// One binary operation with the word and integer value it must produce; only integer results are
// compared here, since floating results live in `f`.
struct BinaryCase {
  ConstOp op;
  ConstValue a, b;
  uint16_t word;
  int64_t value;
};

class ConstBinary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(ConstBinary, DefinedResult) {
  const BinaryCase& c = GetParam();
  const ConstValue r = Binary(c.op, c.a, c.b);
  // Stops the case before `word` and `i` of a no-value result are read.
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.word, c.word);
  EXPECT_EQ(r.i, c.value);
}

// The most negative values, whose division by -1 overflows in C; the cases expect the quotient to
// wrap to the dividend and the remainder to be 0.
const ConstValue kIntMin = IntValue(word::kInt, INT32_MIN);
const ConstValue kLlMin = IntValue(word::kLongLong, INT64_MIN);
// Build int, unsigned int and long long constants, so each case states the operand words that
// CommonWord combines.
ConstValue I(int64_t v) { return IntValue(word::kInt, v); }
ConstValue U(int64_t v) { return IntValue(word::kInt | kU, v); }
ConstValue LL(int64_t v) { return IntValue(word::kLongLong, v); }

// Worked rows: 0x10000 * 0x10000 is 2^32, which reduced to 32 bits is 0; INT64_MAX * 2 is 2^64 -
// 2, which wraps to -2; in -1 < 0u the common word is unsigned int, so -1 becomes 0xFFFFFFFF and
// the comparison gives 0 with the word int; char + char is computed in int, so 100 + 100 is 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstBinary,
    ::testing::Values(
        BinaryCase{ConstOp::kAdd, I(1 << 4), I(2), word::kInt, 18},
        BinaryCase{ConstOp::kDiv, I(7), I(0), word::kInt, 0},                // division by zero
        BinaryCase{ConstOp::kMod, I(7), I(0), word::kInt, 0},                // remainder by zero
        BinaryCase{ConstOp::kDiv, kIntMin, I(-1), word::kInt, INT32_MIN},    // wraps
        BinaryCase{ConstOp::kMod, kIntMin, I(-1), word::kInt, 0},
        BinaryCase{ConstOp::kDiv, kLlMin, LL(-1), word::kLongLong, INT64_MIN},
        BinaryCase{ConstOp::kMod, kLlMin, LL(-1), word::kLongLong, 0},
        BinaryCase{ConstOp::kDiv, I(-7), I(2), word::kInt, -3},
        BinaryCase{ConstOp::kMod, I(-7), I(2), word::kInt, -1},
        BinaryCase{ConstOp::kShl, I(1), I(-1), word::kInt, 0},               // negative shift
        BinaryCase{ConstOp::kShl, I(1), I(32), word::kInt, 0},               // shift by the width
        BinaryCase{ConstOp::kShr, I(-8), I(40), word::kInt, 0},
        BinaryCase{ConstOp::kShl, I(1), I(31), word::kInt, INT32_MIN},       // into the sign bit
        BinaryCase{ConstOp::kShl, LL(1), I(40), word::kLongLong, int64_t{1} << 40},
        BinaryCase{ConstOp::kShr, I(-8), I(1), word::kInt, -4},
        BinaryCase{ConstOp::kShr, U(0x80000000), I(31), word::kInt | kU, 1},
        BinaryCase{ConstOp::kAdd, I(INT32_MAX), I(1), word::kInt, INT32_MIN}, // signed overflow wraps
        BinaryCase{ConstOp::kMul, I(0x10000), I(0x10000), word::kInt, 0},
        BinaryCase{ConstOp::kSub, U(0), I(1), word::kInt | kU, 0xFFFFFFFF},
        BinaryCase{ConstOp::kMul, LL(INT64_MAX), LL(2), word::kLongLong, -2},
        BinaryCase{ConstOp::kLt, I(-1), U(0), word::kInt, 0},                // -1 becomes unsigned
        BinaryCase{ConstOp::kGt, I(-1), I(0), word::kInt, 0},
        BinaryCase{ConstOp::kGe, I(3), I(3), word::kInt, 1},
        BinaryCase{ConstOp::kLogAnd, I(2), I(0), word::kInt, 0},
        BinaryCase{ConstOp::kLogOr, I(0), I(5), word::kInt, 1},
        BinaryCase{ConstOp::kXor, I(6), I(3), word::kInt, 5},
        BinaryCase{ConstOp::kAdd, IntValue(word::kChar, 100), IntValue(word::kChar, 100), word::kInt, 200}));

// Arithmetic on a double yields a result in `f`, while a comparison yields its 0 or 1 in `i`. A
// float constant holds 0.1 already rounded to single precision.
TEST(ConstValue, FloatingOperations) {
  const ConstValue half = FloatValue(word::kDouble, 0.5);
  EXPECT_EQ(Binary(ConstOp::kMul, half, I(3)).f, 1.5);
  EXPECT_EQ(Binary(ConstOp::kDiv, half, I(0)).f, 0.0);  // division by zero gives 0 here too
  EXPECT_EQ(Binary(ConstOp::kLt, half, I(1)).i, 1);
  EXPECT_EQ(Binary(ConstOp::kMod, FloatValue(word::kDouble, 7.9), I(0)).f, 0.0);
  EXPECT_EQ(FloatValue(word::kFloat, 0.1).f, static_cast<double>(0.1f));
}

// Narrowing keeps the low bits: 300 in one byte is 300 - 256 = 44; 0x123456789 keeps its low 32
// bits, 0x23456789.
TEST(ConstValue, ConversionsTruncateAndClamp) {
  EXPECT_EQ(Convert(I(300), word::kChar).i, 44);
  EXPECT_EQ(Convert(I(-1), word::kChar | kU).i, 255);
  EXPECT_EQ(Convert(I(70000), word::kShort).i, 70000 - 65536);
  EXPECT_EQ(Convert(LL(0x123456789LL), word::kInt).i, 0x23456789);
  EXPECT_EQ(Convert(I(-1), word::kInt | kU).i, 0xFFFFFFFF);
  // Expected -1 matches 1e30 clamped to INT64_MAX and then reduced to 32 bits, whose low 32 bits
  // are all ones.
  EXPECT_EQ(Convert(FloatValue(word::kDouble, 1e30), word::kInt).i, -1);
  EXPECT_EQ(Convert(FloatValue(word::kDouble, -1e300), word::kLongLong).i, INT64_MIN);
  // The operand is NaN, which converts to 0.
  EXPECT_EQ(Convert(FloatValue(word::kDouble, 0.0 / 0.0 * 0.0), word::kInt).i, 0);
  EXPECT_EQ(Convert(FloatValue(word::kDouble, 2.75), word::kInt).i, 2);
  EXPECT_EQ(Convert(I(5), word::kTypedef).i, 5);  // not an arithmetic word: unchanged
}

// Negating INT32_MIN wraps to itself, and negating unsigned 1 gives 0xFFFFFFFF.
TEST(ConstValue, UnaryOperators) {
  EXPECT_EQ(Unary(ConstUnary::kNeg, kIntMin).i, INT32_MIN);
  EXPECT_EQ(Unary(ConstUnary::kNeg, U(1)).i, 0xFFFFFFFF);
  EXPECT_EQ(Unary(ConstUnary::kNot, I(0)).i, -1);
  EXPECT_EQ(Unary(ConstUnary::kLogNot, I(0)).i, 1);
  EXPECT_EQ(Unary(ConstUnary::kInc, I(INT32_MAX)).i, INT32_MIN);
  EXPECT_EQ(Unary(ConstUnary::kDec, I(0)).i, -1);
  // A char operand is promoted to int before negation, so -(-128) gives 128 rather than wrapping
  // within a byte.
  EXPECT_EQ(Unary(ConstUnary::kNeg, IntValue(word::kChar, -128)).word, word::kInt);
  EXPECT_EQ(Unary(ConstUnary::kNeg, IntValue(word::kChar, -128)).i, 128);
}

// A single missing operand makes the whole result missing, and ToInt64 reads a missing value as 0.
TEST(ConstValue, NoValuePropagates) {
  EXPECT_FALSE(Binary(ConstOp::kAdd, NoValue(), I(1)).valid);
  EXPECT_FALSE(Unary(ConstUnary::kNeg, NoValue()).valid);
  EXPECT_EQ(ToInt64(NoValue()), 0);
}

}  // namespace
}  // namespace brix
