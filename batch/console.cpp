/*
 * Turns any bytes into text that can be printed without steering a terminal. Shown and ShownLines
 * both go through Escaped, which takes the text from the front, one UTF-8 sequence at a time as
 * Sequence measures it, and copies or escapes each. They differ only in whether a line feed stays
 * one.
 */
#include "batch/console.h"

#include <cstdio>

namespace quarlin::cli {

namespace {

// The length of the UTF-8 sequence at the start of `text` and its code point, or 0 when it is
// none.
std::size_t Sequence(std::string_view text, char32_t& point) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests. Reading byte 0 needs a non-empty `text`, which the loop in Escaped ensures.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(0);
  const std::size_t length = first < 0x80 ? 1 : first >= 0xC2 && first < 0xE0 ? 2 : first >= 0xE0 && first < 0xF0 ? 3
                             : first >= 0xF0 && first < 0xF5                    ? 4
                                                                                 : 0;
  if (length == 0 || length > text.size()) return 0;
  // The mask strips the length bits of the first byte. For E2 82 AC it is 0x7F >> 3 = 0x0F,
  // leaving 2; the loop then makes 0x82 and 0x20AC.
  point = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    point = point << 6 | (byte(k) & 0x3F);
  }
  // Overlong forms, surrogates and what lies beyond Unicode are no characters.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) return 0;
  return length;
}

std::string Escaped(std::string_view text, bool keepLineEnds) {
  std::string shown;
  shown.reserve(text.size());
  char escape[16];
  while (!text.empty()) {
    char32_t point = 0;
    const std::size_t length = Sequence(text, point);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[0]));
      shown += escape;
      // Just one byte is given up, so a whole character right after a broken one is still read as
      // itself.
      text.remove_prefix(1);
      continue;
    }
    if (point == '\n' && keepLineEnds) shown += '\n';
    else if (point == '\n') shown += "\\n";
    else if (point == '\r') shown += "\\r";
    else if (point == '\t') shown += "\\t";
    else if (point < 0x20 || point == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(point));
      shown += escape;
    } else if (point >= 0x80 && point < 0xA0) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
      shown += escape;
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace

std::string Shown(std::string_view text) { return Escaped(text, false); }

std::string ShownLines(std::string_view text) { return Escaped(text, true); }

}  // namespace quarlin::cli
