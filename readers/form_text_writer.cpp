#include "readers/form_text_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "readers/code_pages.h"
#include "readers/float_conversion.h"
#include "readers/unicode.h"

namespace quarlin {

namespace {

constexpr std::size_t kMaxPiece = 255;

struct Tables {
  char hex[512];
  char twoDigits[200];
  bool run8[256];  // 8-bit characters that stand inside a run between apostrophes
};

constexpr Tables MakeTables() {
  Tables t{};
  const char* digits = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    t.hex[2 * i] = digits[i >> 4];
    t.hex[2 * i + 1] = digits[i & 15];
    t.run8[i] = i >= 32 && i != '\'';
  }
  for (int i = 0; i < 100; ++i) {
    t.twoDigits[2 * i] = static_cast<char>('0' + i / 10);
    t.twoDigits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}
constexpr Tables kTables = MakeTables();

// The decimal digits of `value`, written backwards from `end`; where they begin.
char* PutDigitsBefore(char* end, std::uint64_t value) {
  char* p = end;
  while (value >= 100) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    *--p = kTables.twoDigits[pair + 1];
    *--p = kTables.twoDigits[pair];
  }
  if (value >= 10) {
    const auto pair = static_cast<std::size_t>(value) * 2;
    *--p = kTables.twoDigits[pair + 1];
    *--p = kTables.twoDigits[pair];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return p;
}

int DecimalDigits(std::uint64_t value) {
  int digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
  char buffer[20];
  char* p = PutDigitsBefore(buffer + sizeof buffer, value);
  out.append(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
}

// Writes the hex digits of `count` bytes. Four bytes at a time become eight digits in one 64-bit
// word: the bytes spread to every other byte, split into high and low halves, and each half
// turned into its digit with one addition (7 more for the letters A to F).
void PutHex(const unsigned char* data, std::size_t count, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has SSE2, as every x86-64 one has.
  const __m128i lowHalves = _mm_set1_epi8(0x0F);
  const auto digits = [](__m128i halves) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(halves, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(halves, _mm_set1_epi8('0')), letters);
  };
  for (; i + 16 <= count; i += 16, out += 32) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), lowHalves);
    const __m128i low = _mm_and_si128(bytes, lowHalves);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(high, low)));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLowHalves = 0x0F0F0F0F0F0F0F0Full;
    for (; i + 4 <= count; i += 4, out += 8) {
      std::uint32_t four = 0;
      std::memcpy(&four, data + i, 4);
      std::uint64_t spread = four;
      spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFull;
      spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFull;
      std::uint64_t halves = ((spread >> 4) & kLowHalves) | ((spread & kLowHalves) << 8);
      const std::uint64_t letters = ((halves + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
      halves += 0x3030303030303030ull + letters * 7;
      std::memcpy(out, &halves, 8);
    }
  }
  for (; i < count; ++i, out += 2) std::memcpy(out, kTables.hex + 2 * data[i], 2);
}

void AppendCode(std::string& out, unsigned code) {
  out += '#';
  AppendUnsigned(out, code);
}

unsigned UnitAt(std::string_view utf16le, std::size_t index) {
  return static_cast<unsigned char>(utf16le[2 * index]) | (static_cast<unsigned char>(utf16le[2 * index + 1]) << 8);
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void AppendStringText(std::string& out, std::string_view characters, const CodePage* page) {
  if (characters.empty()) {
    out += "''";
    return;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(characters.data());
  const std::size_t size = characters.size();
  for (std::size_t piece = 0, end = 0; piece < size; piece = end) {
    if (piece != 0) out += " + ";
    end = size - piece > kMaxPiece ? piece + kMaxPiece : size;
    if (end < size && page != nullptr) {
      // A piece of a double-byte page's text ends between characters, never after a lead byte.
      std::size_t at = piece;
      while (at < end) {
        const std::size_t step = IsLeadByte(*page, s[at]) && at + 1 < size ? 2 : 1;
        if (at + step > end) break;
        at += step;
      }
      end = at;
    }
    std::size_t i = piece;
    while (i < end) {
      std::size_t j = i;
      while (j < end && kTables.run8[s[j]]) ++j;
      if (j > i) {
        out += '\'';
        out.append(characters.data() + i, j - i);
        out += '\'';
      }
      for (; j < end && !kTables.run8[s[j]]; ++j) AppendCode(out, s[j]);
      i = j;
    }
  }
}

void AppendWideStringText(std::string& out, std::string_view utf16le) {
  const std::size_t size = utf16le.size() / 2;
  if (size == 0) {
    out += "''";
    return;
  }
  const auto inRun = [](unsigned unit) { return unit >= 32 && unit <= 127 && unit != '\''; };
  std::size_t piece = 0;
  while (piece < size) {
    if (piece != 0) out += " + ";
    std::size_t end = size - piece > kMaxPiece ? piece + kMaxPiece : size;
    // A surrogate pair stays in one piece.
    if (end < size && IsHighSurrogate(UnitAt(utf16le, end - 1)) && IsLowSurrogate(UnitAt(utf16le, end))) --end;
    std::size_t i = piece;
    while (i < end) {
      if (inRun(UnitAt(utf16le, i))) {
        out += '\'';
        for (; i < end && inRun(UnitAt(utf16le, i)); ++i) out += static_cast<char>(UnitAt(utf16le, i));
        out += '\'';
      }
      for (; i < end && !inRun(UnitAt(utf16le, i)); ++i) AppendCode(out, UnitAt(utf16le, i));
    }
    piece = end;
  }
}

void Utf8ToUtf16le(std::string_view utf8, std::string& utf16le) {
  char32_t code = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = DecodeUtf8(utf8, i, code);
    if (length == 0) {
      AppendUtf16le(utf16le, 0xFFFD);
      ++i;
    } else {
      AppendUtf16le(utf16le, code);
      i += length;
    }
  }
}

char* FormTextWriter::PutLongUnsigned(char* p, std::uint64_t value) {
  char* const end = p + DecimalDigits(value);
  PutDigitsBefore(end, value);
  return end;
}

bool FormTextWriter::AllInRun(const char* p, std::size_t count) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen at a time: the room behind the bytes may be read. A byte is out of the run when it
  // is below 32 (its minimum with 31 is itself) or an apostrophe.
  const __m128i below = _mm_set1_epi8(31);
  const __m128i apostrophe = _mm_set1_epi8('\'');
  for (; i < count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i out = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, below), bytes), _mm_cmpeq_epi8(bytes, apostrophe));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(out));
    if (count - i < 16) mask &= (1u << (count - i)) - 1;
    if (mask != 0) return false;
  }
  return true;
#else
  for (; i < count; ++i)
    if (!kTables.run8[s[i]]) return false;
  return true;
#endif
}

// A header name cut to its first 63 characters; a UTF-8 name is not cut inside a character, and
// a dotted one not right after a dot, so that what is left is still a name.
std::string_view FormTextWriter::CutName(std::string_view name) {
  if (name.size() <= kMaxNameLength) return name;
  std::size_t cut = kMaxNameLength;
  if (IsUtf8(name))
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  while (cut > 1 && name[cut - 1] == '.') --cut;
  return name.substr(0, cut);
}


FormTextWriter::FormTextWriter(std::string& out) : out_(out) {
  at_ = limit_ = out_.data() + out_.size();
  lists_.reserve(16);
  collections_.reserve(8);
}

void FormTextWriter::SpillEvery(std::size_t bytes, std::function<void(std::string_view)> spill) {
  spillAt_ = bytes;
  spill_ = std::move(spill);
}

void FormTextWriter::Spill() {
  spill_(std::string_view(out_.data(), Written()));
  at_ = out_.data();
}

void FormTextWriter::Grow(std::size_t bytes) {
  // In steps, so that the string's zeros are written just before the text over them, while they
  // are in the cache; within the capacity the string has, it does not move.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  const std::size_t written = Written();
  out_.resize(written + std::max(bytes + 1 + kSlack, kStep));
  at_ = out_.data() + written;
  limit_ = out_.data() + out_.size() - kSlack;
}

template <typename Append>
void FormTextWriter::AppendWith(Append append) {
  scratch_.clear();
  append(scratch_);
  at_ = Put(Room(scratch_.size()), scratch_);
}

void FormTextWriter::WriteStringText(std::string_view characters) {
  if (characters.size() > kMaxStringPiece && page_ == nullptr && !cutBeyondAscii_)
    cutBeyondAscii_ = std::any_of(characters.begin(), characters.end(), [](char c) { return (c & 0x80) != 0; });
  AppendWith([&](std::string& out) { AppendStringText(out, characters, page_); });
}

void FormTextWriter::SetCodePage(const CodePage* page) { page_ = page != nullptr && IsDoubleByte(*page) ? page : nullptr; }

void FormTextWriter::ExtendedValue(const unsigned char (&bytes)[10]) {
  BinaryFloat value;
  if (!DecodeExtended(bytes, value)) throw std::invalid_argument("not a finite value");
  BeginValue(0);
  AppendWith([&](std::string& out) { AppendFloatText(out, value); });
}

void FormTextWriter::SingleValue(std::uint32_t bits) {
  BinaryFloat value;
  if (!DecodeSingle(bits, value)) throw std::invalid_argument("not a finite value");
  BeginValue(0);
  AppendWith([&](std::string& out) { AppendFloatText(out, value); });
}

void FormTextWriter::DoubleValue(std::uint64_t bits) {
  BinaryFloat value;
  if (!DecodeDouble(bits, value)) throw std::invalid_argument("not a finite value");
  BeginValue(0);
  AppendWith([&](std::string& out) { AppendFloatText(out, value); });
}

void FormTextWriter::DateValue(std::uint64_t bits) { DoubleValue(bits); }

void FormTextWriter::CurrencyValue(std::int64_t tenThousandths) {
  BeginValue(0);
  AppendWith([&](std::string& out) { AppendCurrencyText(out, tenThousandths); });
}

void FormTextWriter::WideStringValue(std::string_view utf16le) {
  BeginValue(0);
  AppendWith([&](std::string& out) { AppendWideStringText(out, utf16le); });
}

void FormTextWriter::Utf8StringValue(std::string_view utf8) {
  utf16_.clear();
  Utf8ToUtf16le(utf8, utf16_);
  WideStringValue(utf16_);
}

void FormTextWriter::BinaryValue(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t count = bytes.size();
  if (count < 32) {
    char* p = BeginValue(2 * count + 2);
    *p++ = '{';
    PutHex(data, count, p);
    p[2 * count] = '}';
    at_ = p + 2 * count + 1;
    return;
  }
  // One line of 64 digits for every 32 bytes, each after its line end and indentation, one level
  // deeper than the line of the value.
  const std::size_t indent = Indentation((lists_.empty() ? lineLevel_ : lists_.back().itemLevel) + 1);
  const std::size_t lines = (count + 31) / 32;
  char* p = BeginValue(2 + lines * (2 + indent) + 2 * count);
  *p++ = '{';
  for (std::size_t i = 0; i < count;) {
    *p++ = '\r';
    *p++ = '\n';
    std::memset(p, ' ', indent);
    p += indent;
    const std::size_t line = count - i > 32 ? 32 : count - i;
    PutHex(data + i, line, p);
    p += 2 * line;
    i += line;
  }
  *p = '}';
  at_ = p + 1;
}

void FormTextWriter::BeginCollection() {
  if (!lists_.empty()) throw std::invalid_argument("a collection inside a list");
  *Room(1) = '<';
  ++at_;
  collections_.push_back({lineLevel_ + 1, level_});
}

void FormTextWriter::BeginItem() {
  const OpenCollection& collection = collections_.back();
  // The line before ends here: the property line's "<", or the previous item's "end".
  char* p = Room(2 + Indentation(collection.itemLevel) + 6);
  p = Put(p, "\r\n");
  p = PutIndent(p, collection.itemLevel);
  at_ = Put(p, "item\r\n");
  level_ = collection.itemLevel + 1;
  LineEnded();
}

void FormTextWriter::EndItem() {
  // Its line ends at the next item, or with the collection's ">".
  const int itemLevel = collections_.back().itemLevel;
  char* p = Room(Indentation(itemLevel) + 3);
  p = PutIndent(p, itemLevel);
  at_ = Put(p, "end");
}

void FormTextWriter::EndCollection() {
  *Room(1) = '>';
  ++at_;
  level_ = collections_.back().outerLevel;
  collections_.pop_back();
}

}  // namespace quarlin
