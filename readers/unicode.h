// UTF-8 decoding and encoding, strict: overlong forms, surrogates and code points above
// U+10FFFF are not well-formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarlin {

// The length of the well-formed UTF-8 sequence at text[at], with its code point in `code`;
// 0 when none starts there.
inline std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned first = byte(at);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (first < 0x80) {
    code = first;
    return 1;
  }
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
    minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
    minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (length > text.size() - at) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned next = byte(at + k);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

inline bool IsUtf8(std::string_view text) {
  char32_t code = 0;
  const char* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    // Runs of ASCII, the bulk of any form, 32 bytes at a time, then eight.
    if (static_cast<unsigned char>(data[i]) < 0x80) {
      std::uint64_t eight = 0;
      for (std::uint64_t words[4]; i + 32 <= size; i += 32) {
        std::memcpy(words, data + i, 32);
        if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) != 0) break;
      }
      while (i + 8 <= size && (std::memcpy(&eight, data + i, 8), (eight & 0x8080808080808080ull) == 0)) i += 8;
      while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
      continue;
    }
    const std::size_t length = DecodeUtf8(text, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Appends a code point as UTF-16 code units, little-endian: one unit, or a surrogate pair.
inline void AppendUtf16le(std::string& out, char32_t code) {
  const auto put = [&](char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  if (code < 0x10000) {
    put(code);
  } else {
    code -= 0x10000;
    put(0xD800 + (code >> 10));
    put(0xDC00 + (code & 0x3FF));
  }
}

}  // namespace quarlin
