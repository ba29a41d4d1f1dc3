// The exact float conversions, against the C library's correctly rounded ones on machines whose
// long double is the 80-bit extended format.
#include "readers/float_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace quarlin {
namespace {

constexpr bool kLongDoubleIsExtended = std::numeric_limits<long double>::digits == 64;

long double AsLongDouble(const unsigned char (&bytes)[10]) {
  long double value = 0;
  std::memcpy(&value, bytes, 10);
  return value;
}

std::string FifteenDigits(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.14Le", value);
  return text;
}

// The C library rounds a tie to even; our text rounds it away from zero. A tie is a value whose
// exact digits end with a 5 right after the fifteenth.
std::string FifteenDigitsHalfAway(long double value) {
  char exact[128];
  std::snprintf(exact, sizeof exact, "%.70Le", std::fabs(value));
  const std::string digits(exact + 2, exact + 72);  // after "d."
  const bool tie = digits[14] == '5' && digits.find_first_not_of('0', 15) == std::string::npos;
  if (!tie) return FifteenDigits(value);
  return FifteenDigits(std::nextafter(value, value < 0 ? -HUGE_VALL : HUGE_VALL));
}

// Random bit patterns over the whole range: every exponent, denormals, mantissas with runs of
// ones and zeros.
void RandomExtended(std::mt19937_64& random, unsigned char (&bytes)[10]) {
  std::uint64_t mantissa = random();
  switch (random() % 4) {
    case 0: mantissa |= (1ull << 63) - 1; break;
    case 1: mantissa &= ~((1ull << 40) - 1); break;
    default: break;
  }
  unsigned exponent = static_cast<unsigned>(random() % 0x7FFF);
  if (random() % 8 == 0) exponent = 0x3FFF + static_cast<unsigned>(random() % 130) - 65;
  if (exponent != 0) mantissa |= 1ull << 63;
  if (exponent == 0) mantissa &= (1ull << 63) - 1;
  exponent |= (random() & 1) << 15;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  bytes[8] = static_cast<unsigned char>(exponent);
  bytes[9] = static_cast<unsigned char>(exponent >> 8);
}

TEST(FloatText, AgreesWithTheCLibraryOnFifteenDigits) {
  if (!kLongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 10000; ++i) {
    unsigned char bytes[10];
    RandomExtended(random, bytes);
    BinaryFloat value;
    ASSERT_TRUE(DecodeExtended(bytes, value));
    std::string text;
    AppendFloatText(text, value);
    const long double original = AsLongDouble(bytes);
    // The text reads back as a value with the same 15 digits.
    const long double read = std::strtold(text.c_str(), nullptr);
    if (original == 0) {
      ASSERT_EQ(text, "0");
      continue;
    }
    ASSERT_EQ(FifteenDigits(read), FifteenDigitsHalfAway(original)) << text;
    ASSERT_EQ(text.find_first_not_of("-0123456789.E"), std::string::npos) << text;
  }
}

TEST(FloatText, DoublesAndSinglesDecodeExactly) {
  if (!kLongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937_64 random(7);
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t bits = random();
    double d = 0;
    std::memcpy(&d, &bits, 8);
    BinaryFloat value;
    if (!DecodeDouble(bits, value)) {
      ASSERT_FALSE(std::isfinite(d));
      continue;
    }
    std::string text;
    AppendFloatText(text, value);
    ASSERT_EQ(FifteenDigits(std::strtold(text.c_str(), nullptr)), FifteenDigitsHalfAway(d)) << text;

    const auto singleBits = static_cast<std::uint32_t>(bits);
    float f = 0;
    std::memcpy(&f, &singleBits, 4);
    if (!DecodeSingle(singleBits, value)) continue;
    text.clear();
    AppendFloatText(text, value);
    ASSERT_EQ(FifteenDigits(std::strtold(text.c_str(), nullptr)), FifteenDigitsHalfAway(f)) << text;
  }
}

// A random decimal literal: up to 30 digits, an exponent anywhere in the formats' ranges.
std::string RandomDecimal(std::mt19937_64& random, std::string& digits, std::int64_t& exponent) {
  const int count = 1 + static_cast<int>(random() % 30);
  digits.clear();
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  // Halfway cases: digits that end in 5 after many zeros.
  if (random() % 5 == 0) digits = digits.substr(0, 1 + count / 2) + std::string(static_cast<std::size_t>(count), '0') + "5";
  const int range = static_cast<int>(random() % 3);
  const int span = range == 0 ? 50 : range == 1 ? 700 : 9900;
  exponent = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span)) - span / 2 - static_cast<int>(digits.size());
  return digits + "e" + std::to_string(exponent);
}

TEST(RoundToBinary, AgreesWithTheCLibrarysCorrectRounding) {
  if (!kLongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  std::mt19937_64 random(99);
  std::string digits;
  for (int i = 0; i < 20000; ++i) {
    std::int64_t exponent = 0;
    const std::string literal = RandomDecimal(random, digits, exponent);
    const DecimalNumber number{false, digits, exponent};
    BinaryFloat value;

    const long double extended = std::strtold(literal.c_str(), nullptr);
    if (!RoundToBinary(number, BinaryFormat::Extended, value)) {
      ASSERT_TRUE(std::isinf(extended)) << literal;
    } else {
      unsigned char bytes[10];
      EncodeExtended(value, bytes);
      ASSERT_EQ(AsLongDouble(bytes), extended) << literal;
    }

    const double d = std::strtod(literal.c_str(), nullptr);
    if (!RoundToBinary(number, BinaryFormat::Double, value)) {
      ASSERT_TRUE(std::isinf(d)) << literal;
    } else {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, 8);
      ASSERT_EQ(EncodeDouble(value), bits) << literal;
    }

    const float f = std::strtof(literal.c_str(), nullptr);
    if (!RoundToBinary(number, BinaryFormat::Single, value)) {
      ASSERT_TRUE(std::isinf(f)) << literal;
    } else {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      ASSERT_EQ(EncodeSingle(value), bits) << literal;
    }
  }
}

// Literals of hundreds of digits right at, just above and just below the point halfway between
// two doubles: only exact arithmetic rounds each of them the right way.
TEST(RoundToBinary, LongLiteralsAtHalfwayPoints) {
  if (!kLongDoubleIsExtended) GTEST_SKIP() << "long double is not the 80-bit format here";
  const auto rounded = [](const std::string& digits, std::int64_t exponent) {
    BinaryFloat value;
    EXPECT_TRUE(RoundToBinary({false, digits, exponent}, BinaryFormat::Double, value));
    return EncodeDouble(value);
  };
  std::mt19937_64 random(5);
  for (int i = 0; i < 300; ++i) {
    const std::uint64_t belowBits = random() & 0x7FEFFFFFFFFFFFFFull;
    double below = 0;
    std::memcpy(&below, &belowBits, 8);
    const double above = std::nextafter(below, HUGE_VAL);
    std::uint64_t aboveBits = 0;
    std::memcpy(&aboveBits, &above, 8);
    // Exact in long double, and printed exactly: at most 767 significant digits.
    const long double halfway = (static_cast<long double>(below) + above) / 2;
    char text[1000];
    std::snprintf(text, sizeof text, "%.800Le", halfway);
    const std::string printed = text;
    const std::size_t e = printed.find('e');
    std::string digits = printed.substr(0, 1) + printed.substr(2, e - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    // digits * 10^exponent is the halfway point.
    const std::int64_t exponent = std::stoll(printed.substr(e + 1)) - static_cast<std::int64_t>(digits.size()) + 1;

    ASSERT_EQ(rounded(digits, exponent), (belowBits & 1) == 0 ? belowBits : aboveBits) << digits << "e" << exponent;
    ASSERT_EQ(rounded(digits + "1", exponent - 1), aboveBits) << digits << "1e" << exponent - 1;
    std::string less = digits;  // one unit less in its last digit, then 9: just below
    std::size_t k = less.size();
    while (less[--k] == '0') less[k] = '9';
    --less[k];
    ASSERT_EQ(rounded(less + "9", exponent - 1), belowBits) << less << "9e" << exponent - 1;
  }
}

TEST(RoundToCurrency, TenThousandthsTiesToEvenWithinSixtyFourBits) {
  struct Case {
    const char* digits;
    std::int64_t exponent;
    bool negative;
    bool fits;
    std::int64_t scaled;
  } cases[] = {
      {"1234567", -5, false, true, 123457},                  // 12.34567
      {"5", -5, false, true, 0},                             // 0.00005: a tie, to even
      {"15", -5, false, true, 2},                            // 0.00015
      {"25", -5, true, true, -2},                            // -0.00025
      {"9223372036854775807", -4, false, true, INT64_MAX},   // the largest
      {"9223372036854775808", -4, true, true, INT64_MIN},    // the smallest
      {"9223372036854775808", -4, false, false, 0},
      {"1", 30, false, false, 0},
      {"1", -30, false, true, 0},
      {"0000", 0, false, true, 0},
  };
  for (const Case& c : cases) {
    std::int64_t scaled = 99;
    EXPECT_EQ(RoundToCurrency({c.negative, c.digits, c.exponent}, scaled), c.fits) << c.digits << "e" << c.exponent;
    if (c.fits) {
      EXPECT_EQ(scaled, c.scaled) << c.digits << "e" << c.exponent;
    }
  }
}

}  // namespace
}  // namespace quarlin
