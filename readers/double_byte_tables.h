// The published mappings of the double-byte Windows code pages, as data (double_byte_tables.cpp,
// written by scripts/make-code-pages); code_pages.cpp reads them into tables at first use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarlin {

// The symbols of the runs, each five bits of a number and whether more follow (its index has 32).
inline constexpr char kRunSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

struct DoubleByteData {
  // Runs of consecutive codes with a character: each is its first code (a single byte above
  // 0x7F, or a lead byte times 256 plus a trail byte) and its length, then its characters, each
  // the difference from the character before it, zigzagged (2n for n, 2n - 1 for -n). Every
  // number is in groups of five bits, low group first, as symbols of kRunSymbols.
  const char* runs;
  std::size_t size;
  // The lead bytes, bit b - 0x80 for byte b: a lead byte and the byte after it are one code.
  std::uint64_t leads[2];
};

extern const DoubleByteData kWindows932, kWindows936, kWindows949, kWindows950;

}  // namespace quarlin
