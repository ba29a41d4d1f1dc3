// Exact conversions between the binary floating-point formats of form files and decimal text.
//
// The form text writes a floating-point value rounded to 15 significant digits, and the text
// form parser has to find the binary value that a form designer would have stored for a decimal
// literal. Both directions are done with exact integer arithmetic, so the results are the same on
// every machine, whatever its long double is and whatever the C library's formatting does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarlin {

// A finite binary value: (-1)^negative * mantissa * 2^exponent.
struct BinaryFloat {
  bool negative = false;
  std::uint64_t mantissa = 0;
  int exponent = 0;
};

// False for infinities and NaNs, which no Pascal literal can express.
bool DecodeExtended(const unsigned char (&bytes)[10], BinaryFloat& value);  // 80-bit, little-endian
bool DecodeDouble(std::uint64_t bits, BinaryFloat& value);
bool DecodeSingle(std::uint32_t bits, BinaryFloat& value);

// Appends ±mantissa * 2^exponent * 10^decimalExponent rounded to 15 significant digits (half
// away from zero), without trailing zeros and with "." as the decimal separator. Values from
// 1E-4 up to below 1E15 are written as plain decimals (a whole number without a separator),
// others as digits and an exponent: 1.5E20, -2E-7. Zero is "0".
void AppendFloatText(std::string& out, const BinaryFloat& value, int decimalExponent = 0);

// A currency value is a count of ten-thousandths.
void AppendCurrencyText(std::string& out, std::int64_t scaled);

// A decimal number: ±digits * 10^exponent, `digits` a non-empty run of '0'..'9'.
struct DecimalNumber {
  bool negative = false;
  std::string_view digits;
  std::int64_t exponent = 0;
};

enum class BinaryFormat { Single, Double, Extended };

// The value of the format nearest to `number` (ties to even), with gradual underflow to zero.
// False when it lies beyond the format's largest finite value.
bool RoundToBinary(const DecimalNumber& number, BinaryFormat format, BinaryFloat& value);

// Encodings of a value that RoundToBinary gave for that format.
void EncodeExtended(const BinaryFloat& value, unsigned char (&bytes)[10]);
std::uint64_t EncodeDouble(const BinaryFloat& value);
std::uint32_t EncodeSingle(const BinaryFloat& value);

// The number in ten-thousandths, rounded to the nearest (ties to even); false when that does not
// fit in 64 bits.
bool RoundToCurrency(const DecimalNumber& number, std::int64_t& scaled);

}  // namespace quarlin
