// The picture's bitmaps: BMP files of each depth read into pixels the right way up, files that
// end early or claim a huge size refused, a glyph cut from its row and made transparent.
#include "preview/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarlin::testing {
namespace {

using namespace std::string_literals;

// `value` in `size` bytes, least significant first (zeros past its four).
void Put(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>(i < 4 ? (value >> (8 * i)) & 0xFF : 0);
}

// A BMP file of `width` x `height` at `bits` a pixel with `palette` (0xRRGGBB each), its rows as
// given (top row first, each padded to four bytes here); bottom-up unless `topDown`.
std::string Bmp(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                const std::vector<std::string>& rows, bool topDown = false) {
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    std::string row = rows[static_cast<std::size_t>(topDown ? y : height - 1 - y)];
    row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  std::string file = "BM";
  Put(file, offset + static_cast<std::uint32_t>(pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, offset, 4);
  Put(file, 40, 4);
  Put(file, static_cast<std::uint32_t>(width), 4);
  Put(file, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  Put(file, 1, 2);
  Put(file, static_cast<std::uint32_t>(bits), 2);
  Put(file, 0, 4);
  Put(file, static_cast<std::uint32_t>(pixels.size()), 4);
  Put(file, 0, 16);
  for (const std::uint32_t colour : palette) Put(file, colour, 4);  // blue, green, red, 0
  return file + pixels;
}

// "RRGGBBAA" of each pixel, row by row.
std::string Hex(const Pixels& pixels) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < pixels.rgba.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += digits[static_cast<unsigned char>(pixels.rgba[i]) >> 4];
    out += digits[static_cast<unsigned char>(pixels.rgba[i]) & 15];
  }
  return out;
}

TEST(Bitmap, EachDepthIsReadTheRightWayUp) {
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  struct Case {
    std::string file;
    const char* pixels;
  };
  const Case cases[] = {
      {Bmp(2, 2, 24, {}, {"\x00\x00\xFF\x00\xFF\x00"s, "\xFF\x00\x00\x10\x20\x30"s}),
       "FF0000FF 00FF00FF 0000FFFF 302010FF"},
      {Bmp(2, 2, 24, {}, {"\x00\x00\xFF\x00\xFF\x00"s, "\xFF\x00\x00\x10\x20\x30"s}, true),
       "FF0000FF 00FF00FF 0000FFFF 302010FF"},
      {Bmp(3, 1, 4, palette, {"\x12\x30"s}), "FF0000FF 00FF00FF 0000FFFF"},
      {Bmp(3, 1, 8, palette, {"\x03\x00\x01"s}), "0000FFFF 000000FF FF0000FF"},
      {Bmp(4, 1, 1, {0x000000, 0xFFFFFF}, {"\xA0"s}), "FFFFFFFF 000000FF FFFFFFFF 000000FF"},
      {Bmp(1, 1, 16, {}, {"\x1F\x7C"s}), "FF00FFFF"},
  };
  for (const Case& c : cases) {
    const auto pixels = ReadBmp(c.file);
    ASSERT_TRUE(pixels.has_value()) << c.pixels;
    EXPECT_EQ(Hex(*pixels), c.pixels);
  }
}

TEST(Bitmap, FilesThatEndEarlyOrClaimTooMuchAreRefused) {
  const std::string whole = Bmp(2, 2, 24, {}, {"\x01\x02\x03\x04\x05\x06"s, "\x07\x08\x09\x0A\x0B\x0C"s});
  EXPECT_TRUE(ReadBmp(whole).has_value());
  EXPECT_FALSE(ReadBmp(whole.substr(0, whole.size() - 1)).has_value());
  EXPECT_FALSE(ReadBmp(whole.substr(0, 20)).has_value());
  std::string huge = Bmp(1, 1, 1, {0, 0}, {"\x80"s});
  huge.replace(18, 4, "\x00\x00\x01\x00"s);  // 65536 pixels wide, on one byte of pixels
  EXPECT_FALSE(ReadBmp(huge).has_value());
  std::string compressed = whole;
  compressed[30] = 1;  // run-length encoded
  EXPECT_FALSE(ReadBmp(compressed).has_value());
  EXPECT_FALSE(ReadBmp("BM").has_value());
  EXPECT_FALSE(ReadBmp("").has_value());
}

// The first of two glyphs side by side, clear where the lower left pixel's colour is.
TEST(Bitmap, AGlyphIsTheFirstOfItsImagesClearWhereItsLowerLeftColourIs) {
  const auto bitmap = ReadBmp(Bmp(4, 2, 8, {0xFF00FF, 0x000080, 0x00FF00},
                                  {"\x01\x00\x02\x02"s, "\x00\x01\x02\x00"s}));
  ASSERT_TRUE(bitmap.has_value());
  const Pixels glyph = GlyphOf(*bitmap, 2);
  EXPECT_EQ(glyph.width, 2);
  EXPECT_EQ(glyph.height, 2);
  EXPECT_EQ(Hex(glyph), "000080FF FF00FF00 FF00FF00 000080FF");
  EXPECT_EQ(GlyphOf(*bitmap, 9).width, 4);  // more glyphs than pixels: the bitmap whole
}

}  // namespace
}  // namespace quarlin::testing
