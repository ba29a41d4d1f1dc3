#include "readers/float_conversion.h"

#include <bit>
#include <cmath>
#include <vector>

namespace quarlin {

namespace {

constexpr std::uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

// A non-negative integer of any size, in 32-bit limbs, least significant first, without zero
// limbs at the top. Only what the conversions need: products, shifts, and floor divisions that
// tell whether they lost anything.
class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t value) {
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  bool IsZero() const { return limbs_.empty(); }
  std::size_t Size() const { return limbs_.size(); }

  std::int64_t BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<std::int64_t>(limbs_.size() - 1) * 32 + std::bit_width(limbs_.back());
  }

  bool Bit(std::int64_t index) const {
    const auto limb = static_cast<std::size_t>(index / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
  }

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
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void MulPow10Small(std::int64_t n) {
    for (; n >= 9; n -= 9) MulAdd(kPow10[9], 0);
    if (n > 0) MulAdd(kPow10[n], 0);
  }

  friend BigInt operator*(const BigInt& a, const BigInt& b) {
    BigInt product;
    if (a.IsZero() || b.IsZero()) return product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t =
            static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] + product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }

  void ShiftLeft(std::int64_t bits) {
    if (IsZero() || bits <= 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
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
    if (bits >= BitLength()) {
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
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    Trim();
    return remainder != 0;
  }

  // Floor division by a number of two limbs or more (long division, the quotient one limb at a
  // time, each guessed from the top limbs and corrected); true when the remainder is not zero.
  bool Divide(const BigInt& divisor) {
    const std::size_t n = divisor.limbs_.size();
    if (limbs_.size() < n) {
      const bool lost = !IsZero();
      limbs_.clear();
      return lost;
    }
    const std::size_t m = limbs_.size() - n;
    // Normalized so that the divisor's top limb has its top bit set.
    const int shift = std::countl_zero(divisor.limbs_.back());
    std::vector<std::uint32_t> v(n), u(limbs_.size() + 1);
    for (std::size_t i = n; i-- > 0;)
      v[i] = (divisor.limbs_[i] << shift) | (shift != 0 && i > 0 ? divisor.limbs_[i - 1] >> (32 - shift) : 0);
    u[limbs_.size()] = shift != 0 ? limbs_.back() >> (32 - shift) : 0;
    for (std::size_t i = limbs_.size(); i-- > 0;)
      u[i] = (limbs_[i] << shift) | (shift != 0 && i > 0 ? limbs_[i - 1] >> (32 - shift) : 0);

    constexpr std::uint64_t kBase = 1ull << 32;
    std::vector<std::uint32_t> quotient(m + 1);
    for (std::size_t j = m + 1; j-- > 0;) {
      const std::uint64_t top = (static_cast<std::uint64_t>(u[j + n]) << 32) | u[j + n - 1];
      std::uint64_t guess = top / v[n - 1];
      std::uint64_t rest = top % v[n - 1];
      while (guess >= kBase || guess * v[n - 2] > ((rest << 32) | u[j + n - 2])) {
        --guess;
        rest += v[n - 1];
        if (rest >= kBase) break;
      }
      std::int64_t borrow = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t product = guess * v[i];
        const std::int64_t t = static_cast<std::int64_t>(u[i + j]) - borrow - static_cast<std::int64_t>(product & 0xFFFFFFFF);
        u[i + j] = static_cast<std::uint32_t>(t);
        borrow = static_cast<std::int64_t>(product >> 32) - (t >> 32);
      }
      const std::int64_t t = static_cast<std::int64_t>(u[j + n]) - borrow;
      u[j + n] = static_cast<std::uint32_t>(t);
      if (t < 0) {
        // The guess was one too large: add the divisor back.
        --guess;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint64_t sum = static_cast<std::uint64_t>(u[i + j]) + v[i] + carry;
          u[i + j] = static_cast<std::uint32_t>(sum);
          carry = sum >> 32;
        }
        u[j + n] = static_cast<std::uint32_t>(u[j + n] + carry);
      }
      quotient[j] = static_cast<std::uint32_t>(guess);
    }
    bool lost = false;
    for (std::size_t i = 0; i < n; ++i) lost |= u[i] != 0;
    limbs_ = std::move(quotient);
    Trim();
    return lost;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// The powers of ten the conversions scale by, up to 10^6400, at steps of 10^64: made once, on
// first use. Finer powers are multiplied in limb by limb.
constexpr int kPowerStep = 64;
constexpr int kPowerSteps = 100;
const BigInt& Pow10Step(int step) {
  static const std::vector<BigInt> table = [] {
    std::vector<BigInt> powers(kPowerSteps + 1);
    powers[0] = BigInt(1);
    BigInt stepPower(1);
    stepPower.MulPow10Small(kPowerStep);
    for (int i = 1; i <= kPowerSteps; ++i) powers[i] = powers[i - 1] * stepPower;
    return powers;
  }();
  return table[static_cast<std::size_t>(step)];
}

BigInt Pow10(std::int64_t n) {
  BigInt power(1);
  const std::int64_t steps = n / kPowerStep < kPowerSteps ? n / kPowerStep : kPowerSteps;
  if (steps > 0) power = Pow10Step(static_cast<int>(steps));
  power.MulPow10Small(n - steps * kPowerStep);
  return power;
}

void MulPow10(BigInt& value, std::int64_t n) {
  if (value.IsZero() || n <= 0) return;
  if (n <= 36) {
    value.MulPow10Small(n);
  } else {
    value = value * Pow10(n);
  }
}

// Floor division by 10^n; true when it lost anything.
bool DivPow10(BigInt& value, std::int64_t n) {
  if (value.IsZero() || n <= 0) return false;
  if (n <= 9) return value.DivSmall(kPow10[n]);
  return value.Divide(Pow10(n));
}

// floor(start * 2^binary * 10^decimal): the multiplications first, then the divisions, since
// successive floor divisions by whole numbers give the floor of the division by their product,
// and the result is exact only when every step was.
struct Scaled {
  BigInt value;
  bool inexact;
};
Scaled Scale(BigInt start, std::int64_t binary, std::int64_t decimal) {
  bool inexact = false;
  if (decimal > 0) MulPow10(start, decimal);
  if (binary > 0) start.ShiftLeft(binary);
  if (binary < 0) inexact |= start.ShiftRight(-binary);
  if (decimal < 0) inexact |= DivPow10(start, -decimal);
  return {std::move(start), inexact};
}

constexpr std::uint64_t kTen14 = 100000000000000ull;
constexpr std::uint64_t kTen15 = 1000000000000000ull;
constexpr std::uint64_t kTen16 = 10000000000000000ull;
constexpr std::uint64_t kTen17 = 100000000000000000ull;
constexpr double kLog10Of2 = 0.301029995663981195;
constexpr double kLog2Of10 = 3.32192809488736235;

// The 15 significant digits of mantissa * 2^binary * 10^decimal (mantissa > 0), rounded half
// away from zero, as a number in [1E14, 1E15) and the power of ten of its first digit.
//
// The estimate of that power is low by at most one, so the value scaled to 16 digits by it has
// 16 or 17; the digit after the fifteenth, exact in the floor, decides the rounding.
void RoundTo15Digits(std::uint64_t mantissa, int binary, int decimal, std::uint64_t& digits, int& power) {
  const int bits = std::bit_width(mantissa);
  power = static_cast<int>(std::floor((bits - 1 + binary) * kLog10Of2)) + decimal;
  for (;;) {
    const Scaled scaled = Scale(BigInt(mantissa), binary, decimal + 15 - power);
    const std::uint64_t number = scaled.value.BitLength() > 63 ? kTen17 : scaled.value.Low64();
    if (number >= kTen17) {
      power += 2;
      continue;
    }
    if (number < kTen15) {
      --power;
      continue;
    }
    std::uint64_t next = number % 10;
    digits = number / 10;
    if (number >= kTen16) {
      ++power;
      next = digits % 10;
      digits /= 10;
    }
    if (next >= 5 && ++digits == kTen15) {
      digits = kTen14;
      ++power;
    }
    return;
  }
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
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
  AppendFloatText(out, value, -4);
}

bool RoundToBinary(const DecimalNumber& number, BinaryFormat format, BinaryFloat& value) {
  const FormatLimits limits = LimitsOf(format);
  value = BinaryFloat{number.negative, 0, 0};
  const std::string_view digits = Significant(number.digits);
  if (digits.empty()) return true;
  const double log2 = Log2Estimate(digits, number.exponent);
  if (log2 > limits.maxTopBit + 2) return false;
  if (log2 < limits.zeroBelow) return true;

  // The value scaled to precision + 2 bits (give or take one for the estimate), but no further
  // than one bit beyond the smallest denormal: then at least one bit below the mantissa decides
  // the rounding, with whether anything else was lost.
  const BigInt start = FromDigits(digits);
  std::int64_t scale = (limits.precision + 1) - static_cast<std::int64_t>(std::floor(log2));
  if (scale > limits.maxShift + 1) scale = limits.maxShift + 1;
  for (;;) {
    Scaled scaled = Scale(start, scale, number.exponent);
    const std::int64_t length = scaled.value.BitLength();
    if (length < limits.precision + 1 && scale <= limits.maxShift) {
      scale += limits.precision + 2 - length;
      if (scale > limits.maxShift + 1) scale = limits.maxShift + 1;
      continue;
    }
    // value = mantissa * 2^-shift, with the mantissa of `precision` bits, or fewer at the bottom.
    std::int64_t shift = scale - (length - limits.precision);
    if (shift > limits.maxShift) shift = limits.maxShift;
    const std::int64_t below = scale - shift;  // at least 1
    const bool half = scaled.value.Bit(below - 1);
    bool inexact = scaled.inexact;
    for (std::int64_t bit = 0; bit + 1 < below && !inexact; ++bit) inexact = scaled.value.Bit(bit);
    scaled.value.ShiftRight(below);
    std::uint64_t mantissa = scaled.value.Low64();
    if (half && (inexact || (mantissa & 1) != 0)) {
      const std::uint64_t full = limits.precision == 64 ? ~0ull : (1ull << limits.precision) - 1;
      if (mantissa == full) {
        mantissa = 1ull << (limits.precision - 1);
        --shift;
      } else {
        ++mantissa;
      }
    }
    if (mantissa == 0) return true;
    if (static_cast<std::int64_t>(std::bit_width(mantissa)) - 1 - shift > limits.maxTopBit) return false;
    value.mantissa = mantissa;
    value.exponent = static_cast<int>(-shift);
    return true;
  }
}

void EncodeExtended(const BinaryFloat& value, unsigned char (&bytes)[10]) {
  unsigned biased = 0;
  if (value.mantissa >> 63) biased = static_cast<unsigned>(value.exponent + 16383 + 63);
  std::uint64_t mantissa = value.mantissa;
  for (int i = 0; i < 8; ++i, mantissa >>= 8) bytes[i] = static_cast<unsigned char>(mantissa);
  const unsigned top = biased | (value.negative ? 0x8000u : 0u);
  bytes[8] = static_cast<unsigned char>(top);
  bytes[9] = static_cast<unsigned char>(top >> 8);
}

std::uint64_t EncodeDouble(const BinaryFloat& value) {
  std::uint64_t bits = value.negative ? 1ull << 63 : 0;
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
  const auto mantissa = static_cast<std::uint32_t>(value.mantissa);
  if (mantissa >> 23) {
    bits |= static_cast<std::uint32_t>(value.exponent + 150) << 23;
    bits |= mantissa & ((1u << 23) - 1);
  } else {
    bits |= mantissa;
  }
  return bits;
}

bool RoundToCurrency(const DecimalNumber& number, std::int64_t& scaled) {
  scaled = 0;
  const std::string_view digits = Significant(number.digits);
  if (digits.empty()) return true;
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + number.exponent + 4;
  if (magnitude > 20) return false;
  if (magnitude < -1) return true;
  Scaled twice = Scale(FromDigits(digits), 1, number.exponent + 4);
  if (twice.value.BitLength() > 65) return false;
  const bool half = twice.value.Bit(0);
  twice.value.ShiftRight(1);
  std::uint64_t units = twice.value.Low64();
  const std::uint64_t limit = number.negative ? 1ull << 63 : (1ull << 63) - 1;
  if (units > limit) return false;
  if (half && (twice.inexact || (units & 1) != 0)) {
    if (units == limit) return false;
    ++units;
  }
  scaled = number.negative ? static_cast<std::int64_t>(~units + 1) : static_cast<std::int64_t>(units);
  return true;
}

}  // namespace quarlin
