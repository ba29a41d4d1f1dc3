/*
 * Turns binary floating-point and currency values into decimal text of up to 15 significant
 * digits, and decimal digits back into such values. The decoders unpack bits into a BinaryFloat,
 * which AppendFloatText prints by way of RoundTo15Digits; the other way, RoundToBinary makes a
 * BinaryFloat that the encoder of the same format packs. Logarithms in double give first guesses
 * and sort out far-off numbers, while the digits and bits themselves come from whole-number
 * arithmetic in BigInt. Both directions scale twice the wanted value, so that its lowest bit is
 * the rounding bit. Text rounds halves away from zero, binary and currency values round them to
 * even.
 */
#include "forms/float_conversion.h"

#include <bit>
#include <cmath>
#include <vector>

namespace quarlin {

namespace {

constexpr std::uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

// A non-negative integer of any size, in 32-bit limbs, least significant first, without zero
// limbs at the top. Only what the conversions need: multiplying and dividing by small numbers
// and by powers of two and ten, with a note of whether a division lost anything.
class BigInt {
 public:
  explicit BigInt(std::uint64_t value) {
    limbs_.reserve(16);
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  bool IsZero() const { return limbs_.empty(); }

  std::int64_t BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<std::int64_t>(limbs_.size() - 1) * 32 + std::bit_width(limbs_.back());
  }

  bool LowBit() const { return !limbs_.empty() && (limbs_[0] & 1) != 0; }

  // The value; only for values of at most 64 bits.
  std::uint64_t Low64() const {
    std::uint64_t value = 0;
    if (limbs_.size() > 1) value = static_cast<std::uint64_t>(limbs_[1]) << 32;
    if (!limbs_.empty()) value |= limbs_[0];
    return value;
  }

  // this = this * factor + addend
  void MulAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (auto& limb : limbs_) {
      // The largest product plus carry still fits 64 bits. On a zero value the loop does nothing,
      // and a nonzero addend becomes the first limb.
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void MulPow10(std::int64_t n) {
    if (IsZero()) return;
    for (; n >= 9; n -= 9) MulAdd(kPow10[9], 0);
    if (n > 0) MulAdd(kPow10[n], 0);
  }

  void ShiftLeft(std::int64_t bits) {
    if (IsZero() || bits <= 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    // Shifting a 32-bit limb by 32 is undefined, so a shift by whole limbs skips this pass.
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (auto& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - rest);
        limb = (limb << rest) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), words, 0);
  }

  // Floor division by 2^bits; true when a 1 bit was shifted out.
  bool ShiftRight(std::int64_t bits) {
    if (IsZero() || bits <= 0) return false;
    const std::int64_t length = BitLength();
    // The value is not zero here, so losing its whole length loses a 1 bit. Past this test at
    // least one limb remains, which limbs_[0] below relies on.
    if (bits >= length) {
      limbs_.clear();
      return true;
    }
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    bool lost = false;
    for (std::size_t i = 0; i < words; ++i) lost |= limbs_[i] != 0;
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(words));
    if (rest != 0) {
      lost |= (limbs_[0] & ((1u << rest) - 1)) != 0;
      for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // Going from low to high, limbs_[i + 1] still has its old bits when they are taken.
        const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - rest) : 0;
        limbs_[i] = (limbs_[i] >> rest) | high;
      }
    }
    Trim();
    return lost;
  }

  // Floor division; true when the remainder is not zero.
  bool DivSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    // Long division from the top limb down; the remainder stays below the divisor, so each
    // quotient fits 32 bits.
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return remainder != 0;
  }

  bool DivPow10(std::int64_t n) {
    bool lost = false;
    for (; n >= 9 && !IsZero(); n -= 9) lost |= DivSmall(kPow10[9]);
    // If the value reached zero early, n may still be 9 or more, and n < 9 keeps the index inside
    // the table. Nothing is missed, as the division that gave zero left a remainder.
    if (n > 0 && n < 9 && !IsZero()) lost |= DivSmall(kPow10[n]);
    return lost;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// floor(start * 2^binary * 10^decimal): the multiplications first, then the divisions, since
// successive floor divisions by whole numbers give the floor of the division by their product,
// and the result is exact only when every step was.
struct Scaled {
  BigInt value;
  bool inexact;
};
// `start` is taken by value, so a caller can try another scale on the same number.
Scaled Scale(BigInt start, std::int64_t binary, std::int64_t decimal) {
  bool inexact = false;
  if (decimal > 0) start.MulPow10(decimal);
  if (binary > 0) start.ShiftLeft(binary);
  if (binary < 0) inexact |= start.ShiftRight(-binary);
  if (decimal < 0) inexact |= start.DivPow10(-decimal);
  return {std::move(start), inexact};
}

constexpr std::uint64_t kTen14 = 100000000000000ull;
constexpr std::uint64_t kTen15 = 1000000000000000ull;
constexpr double kLog10Of2 = 0.301029995663981195;
constexpr double kLog2Of10 = 3.32192809488736235;

// The 15 significant digits of mantissa * 2^binary * 10^decimal (mantissa > 0), rounded half
// away from zero, as a number in [1E14, 1E15) and the power of ten of its first digit.
void RoundTo15Digits(std::uint64_t mantissa, int binary, int decimal, std::uint64_t& digits, int& power) {
  const int bits = std::bit_width(mantissa);
  // A guess from the top bit, which the loop corrects. For 12345 * 10^-4 it is floor(13 * 0.30103)
  // - 4 = -1; the doubled value 2.469E15 is too large, so power becomes 0 and the digits
  // 123450000000000.
  power = static_cast<int>(std::floor((bits - 1 + binary) * kLog10Of2)) + decimal;
  for (;;) {
    const std::int64_t scale = 14 - power;
    BigInt start(mantissa);
    start.MulAdd(2, 0);
    // Twice the value, so that the last bit tells whether the rest is at least a half.
    const Scaled twice = Scale(std::move(start), binary, decimal + scale);
    // The length is tested first, because Low64 drops the higher limbs of a larger value.
    if (twice.value.BitLength() > 63 || twice.value.Low64() >= 2 * kTen15) {
      ++power;
      continue;
    }
    const std::uint64_t doubled = twice.value.Low64();
    if (doubled < 2 * kTen14) {
      --power;
      continue;
    }
    // A set last bit means at least a half, whatever was lost below it, so `inexact` does not
    // matter here.
    digits = (doubled >> 1) + (doubled & 1);
    // 999999999999999.5 rounds up to sixteen digits, so it becomes 1E14 with the power one higher.
    if (digits == kTen15) {
      digits = kTen14;
      ++power;
    }
    return;
  }
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
  // 2^64 - 1 has 20 digits, the most that can be needed.
  char buffer[20];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(end - p));
}

struct FormatLimits {
  int precision;      // bits of the mantissa, the leading one included
  int maxShift;       // the largest k of value = q * 2^-k: the one of the smallest denormal
  int maxTopBit;      // the exponent of the largest finite value's top bit
  // One less than the log2 of half the smallest denormal (-150 for Single), to leave room for the
  // estimate's error.
  double zeroBelow;   // log2 below which every value rounds to zero
};

FormatLimits LimitsOf(BinaryFormat format) {
  switch (format) {
    case BinaryFormat::Single:
      return {24, 149, 127, -151.0};
    case BinaryFormat::Double:
      return {53, 1074, 1023, -1076.0};
    case BinaryFormat::Extended:
      break;
  }
  return {64, 16445, 16383, -16447.0};
}

// The digits without leading zeros, and an estimate of log2 of digits * 10^exponent.
std::string_view Significant(std::string_view digits) {
  std::size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  return digits.substr(first);
}

BigInt FromDigits(std::string_view digits) {
  BigInt value(0);
  std::size_t i = 0;
  // The odd digits go first, so that each later chunk has exactly nine: "1234567890" is 1, then 1
  // * 10^9 + 234567890.
  const std::size_t head = digits.size() % 9;
  std::uint32_t chunk = 0;
  for (; i < head; ++i) chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
  value.MulAdd(1, chunk);
  while (i < digits.size()) {
    chunk = 0;
    for (int j = 0; j < 9; ++j, ++i) chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    value.MulAdd(kPow10[9], chunk);
  }
  return value;
}

double Log2Estimate(std::string_view digits, std::int64_t exponent) {
  // Needs digits without leading zeros and at least one of them, or the logarithm is that of zero.
  // Digits after the 18th count only as powers of ten.
  const std::size_t lead = digits.size() < 18 ? digits.size() : 18;
  double head = 0;
  for (std::size_t i = 0; i < lead; ++i) head = head * 10 + (digits[i] - '0');
  return std::log2(head) + (static_cast<double>(digits.size() - lead) + static_cast<double>(exponent)) * kLog2Of10;
}

}  // namespace

bool DecodeExtended(const unsigned char (&bytes)[10], BinaryFloat& value) {
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
  const unsigned biased = top & 0x7FFF;
  // All exponent bits set mean infinity or NaN; `value` is then left as it was.
  if (biased == 0x7FFF) return false;
  value.negative = (top & 0x8000) != 0;
  value.mantissa = mantissa;
  // The integer bit is explicit, so a denormal is the mantissa at the smallest exponent.
  value.exponent = biased == 0 ? 1 - 16383 - 63 : static_cast<int>(biased) - 16383 - 63;
  return true;
}

bool DecodeDouble(std::uint64_t bits, BinaryFloat& value) {
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FF;
  if (biased == 0x7FF) return false;
  value.negative = (bits >> 63) != 0;
  const std::uint64_t fraction = bits & ((1ull << 52) - 1);
  value.mantissa = biased == 0 ? fraction : fraction | (1ull << 52);
  // 1.0 has the biased exponent 1023 and gives 2^52 * 2^-52. A denormal has no hidden bit and
  // shares the exponent of biased 1, which is -1074.
  value.exponent = biased == 0 ? -1074 : static_cast<int>(biased) - 1075;
  return true;
}

bool DecodeSingle(std::uint32_t bits, BinaryFloat& value) {
  const unsigned biased = (bits >> 23) & 0xFF;
  if (biased == 0xFF) return false;
  value.negative = (bits >> 31) != 0;
  const std::uint32_t fraction = bits & ((1u << 23) - 1);
  value.mantissa = biased == 0 ? fraction : fraction | (1u << 23);
  value.exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  return true;
}

void AppendFloatText(std::string& out, const BinaryFloat& value, int decimalExponent) {
  // RoundTo15Digits needs a mantissa above zero. No sign is written, so negative zero gives "0" as
  // well.
  if (value.mantissa == 0) {
    out += '0';
    return;
  }
  std::uint64_t number = 0;
  int power = 0;
  RoundTo15Digits(value.mantissa, value.exponent, decimalExponent, number, power);
  char digits[15];
  for (int i = 14; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  int length = 15;
  while (length > 1 && digits[length - 1] == '0') --length;

  if (value.negative) out += '-';
  // Powers 0 to 14 are written out in full: 1200 has the digits 12 and power 3, so two zeros
  // follow.
  if (power >= 0 && power < 15) {
    const int whole = power + 1;
    if (length <= whole) {
      out.append(digits, static_cast<std::size_t>(length));
      out.append(static_cast<std::size_t>(whole - length), '0');
    } else {
      out.append(digits, static_cast<std::size_t>(whole));
      out += '.';
      out.append(digits + whole, static_cast<std::size_t>(length - whole));
    }
  } else if (power < 0 && power >= -4) {
    // Power -4 puts three zeros after the point, as in 0.0001; -5 already takes the exponent form,
    // 1E-5.
    out += "0.";
    out.append(static_cast<std::size_t>(-power - 1), '0');
    out.append(digits, static_cast<std::size_t>(length));
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(length - 1));
    }
    out += 'E';
    if (power < 0) out += '-';
    AppendUnsigned(out, static_cast<std::uint64_t>(power < 0 ? -static_cast<std::int64_t>(power) : power));
  }
}

void AppendCurrencyText(std::string& out, std::int64_t scaled) {
  BinaryFloat value;
  value.negative = scaled < 0;
  // The magnitude of the most negative value is representable as unsigned.
  value.mantissa = value.negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
  // The -4 undoes the currency scaling: 12345 is written as 1.2345.
  AppendFloatText(out, value, -4);
}

// False when the number is too large for the format; `value` is then a zero with the number's
// sign. For 0.1 as Single, log2 is about -3.32 and shift 27. Twice 0.1 * 2^27 is 26843545.6, whose
// floor has the 25 bits wanted; its last bit is set and a rest was lost, so 13421772 goes up to
// 13421773, with exponent -27.
bool RoundToBinary(const DecimalNumber& number, BinaryFormat format, BinaryFloat& value) {
  const FormatLimits limits = LimitsOf(format);
  value = BinaryFloat{number.negative, 0, 0};
  const std::string_view digits = Significant(number.digits);
  if (digits.empty()) return true;
  const double log2 = Log2Estimate(digits, number.exponent);
  // Far-off numbers end here, before huge powers are built; close ones are settled by the exact
  // test after rounding.
  if (log2 > limits.maxTopBit + 2) return false;
  if (log2 < limits.zeroBelow) return true;

  const BigInt start = FromDigits(digits);
  std::int64_t shift = (limits.precision - 1) - static_cast<std::int64_t>(std::floor(log2));
  // Beyond maxShift the format has no smaller unit, so tiny values keep fewer bits; the loop
  // accepts a short length there.
  if (shift > limits.maxShift) shift = limits.maxShift;
  for (;;) {
    // Twice the scaled value: the last bit is the rounding bit.
    Scaled twice = Scale(start, shift + 1, number.exponent);
    const std::int64_t length = twice.value.BitLength();
    if (length > limits.precision + 1) {
      --shift;
      continue;
    }
    if (length < limits.precision + 1 && shift < limits.maxShift) {
      ++shift;
      continue;
    }
    const bool half = twice.value.LowBit();
    twice.value.ShiftRight(1);
    std::uint64_t mantissa = twice.value.Low64();
    // Above the half the mantissa goes up; exactly on it, only when odd.
    if (half && (twice.inexact || (mantissa & 1) != 0)) {
      const std::uint64_t full = limits.precision == 64 ? ~0ull : (1ull << limits.precision) - 1;
      // One more would need an extra bit, and at 64 bits would wrap to zero. The same value is the
      // top bit alone with the exponent one higher.
      if (mantissa == full) {
        mantissa = 1ull << (limits.precision - 1);
        --shift;
      } else {
        ++mantissa;
      }
    }
    if (mantissa == 0) return true;
    // Tested after rounding, since a carry can push the largest mantissa past the finite range.
    if (static_cast<std::int64_t>(std::bit_width(mantissa)) - 1 - shift > limits.maxTopBit) return false;
    value.mantissa = mantissa;
    value.exponent = static_cast<int>(-shift);
    return true;
  }
}

void EncodeExtended(const BinaryFloat& value, unsigned char (&bytes)[10]) {
  unsigned biased = 0;
  // A clear top bit means zero or a denormal, stored with biased exponent 0. The exponent of a
  // denormal is not written, so it must be the -16445 that RoundToBinary gives.
  if (value.mantissa >> 63) biased = static_cast<unsigned>(value.exponent + 16383 + 63);
  std::uint64_t mantissa = value.mantissa;
  for (int i = 0; i < 8; ++i, mantissa >>= 8) bytes[i] = static_cast<unsigned char>(mantissa);
  const unsigned top = biased | (value.negative ? 0x8000u : 0u);
  bytes[8] = static_cast<unsigned char>(top);
  bytes[9] = static_cast<unsigned char>(top >> 8);
}

std::uint64_t EncodeDouble(const BinaryFloat& value) {
  std::uint64_t bits = value.negative ? 1ull << 63 : 0;
  // Bit 52 marks a normal number, whose leading bit is implied and left out. A denormal rounded up
  // to 2^52 at exponent -1074 gets biased 1, the smallest normal number.
  if (value.mantissa >> 52) {
    bits |= static_cast<std::uint64_t>(value.exponent + 1075) << 52;
    bits |= value.mantissa & ((1ull << 52) - 1);
  } else {
    bits |= value.mantissa;
  }
  return bits;
}

std::uint32_t EncodeSingle(const BinaryFloat& value) {
  std::uint32_t bits = value.negative ? 1u << 31 : 0;
  // Expects at most 24 bits, as RoundToBinary gives for Single; 13421773 with exponent -27 gets
  // the biased exponent 123.
  const auto mantissa = static_cast<std::uint32_t>(value.mantissa);
  if (mantissa >> 23) {
    bits |= static_cast<std::uint32_t>(value.exponent + 150) << 23;
    bits |= mantissa & ((1u << 23) - 1);
  } else {
    bits |= mantissa;
  }
  return bits;
}

// Counts ten-thousandths, with halves to even: 0.00015 is 1.5 units and gives 2, 0.00005 is half a
// unit and gives 0. On failure `scaled` is 0.
bool RoundToCurrency(const DecimalNumber& number, std::int64_t& scaled) {
  scaled = 0;
  const std::string_view digits = Significant(number.digits);
  if (digits.empty()) return true;
  // The digits before the point once scaled. Above 20 the number is at least 10^20 units, more
  // than 64 bits hold; below -1 it is under 0.01 unit and rounds to zero.
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + number.exponent + 4;
  if (magnitude > 20) return false;
  if (magnitude < -1) return true;
  Scaled twice = Scale(FromDigits(digits), 1, number.exponent + 4);
  // 65 bits leave 64 after the shift below, all that Low64 can return.
  if (twice.value.BitLength() > 65) return false;
  const bool half = twice.value.LowBit();
  twice.value.ShiftRight(1);
  std::uint64_t units = twice.value.Low64();
  // The negative side reaches one unit further than the positive one.
  const std::uint64_t limit = number.negative ? 1ull << 63 : (1ull << 63) - 1;
  if (units > limit) return false;
  if (half && (twice.inexact || (units & 1) != 0)) {
    // Rounding up from the limit would leave the range, so it is refused before the increment.
    if (units == limit) return false;
    ++units;
  }
  // Negated while unsigned, because 2^63 has no positive signed counterpart.
  scaled = number.negative ? static_cast<std::int64_t>(~units + 1) : static_cast<std::int64_t>(units);
  return true;
}

}  // namespace quarlin
