// Bitmaps of the picture: a BMP file read into pixels (a button's glyph, which the picture cuts
// and makes transparent), and pixels written as a PNG file (how the SVG embeds them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarlin {

// Pixels, 4 bytes each (red, green, blue, alpha), row by row from the top.
struct Pixels {
  int width = 0, height = 0;
  std::string rgba;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The pixels of a BMP file: its uncompressed kinds of 1, 4, 8, 16, 24 and 32 bits a pixel, with
// the old header of OS/2 or the Windows one; nullopt for anything else, for a file that ends
// before its pixels, and for one of more than `kLargestBitmapSide` pixels a side.
inline constexpr int kLargestBitmapSide = 4096;
std::optional<Pixels> ReadBmp(std::string_view file);

// A button's glyph as it shows: the first of `count` images side by side, transparent where the
// bitmap has the colour of its lower left pixel.
Pixels GlyphOf(const Pixels& bitmap, int count);

// The pixels as a PNG file (stored, not compressed).
std::string PngFile(const Pixels& pixels);

}  // namespace quarlin
