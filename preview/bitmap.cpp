/*
 * Turns BMP bytes into top-down RGBA pixels, cuts a glyph out of such pixels and encodes pixels as
 * PNG. The three public functions share no state and meet only in Pixels, so each can be used
 * alone. ReadBmp checks the header fields, the palette and the pixel data against the file's size
 * before it reads them, because Little itself checks no bounds. BMP numbers are little-endian,
 * while PNG's are big-endian and written by AppendBig.
 */
#include "preview/bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quarlin {

namespace {

// Goes from the last byte to the first, so the bytes 36 04 00 00 give 0x436. The caller makes sure
// that `at` + `size` lies within `bytes`; `size` is at most 4.
std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void AppendBig(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The length counts the data alone, but the checksum covers the type and the data, which is why
// both are joined in `body` first.
void Chunk(std::string& png, const char* type, std::string_view data) {
  AppendBig(png, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  png += body;
  AppendBig(png, Crc32(body));
}

}  // namespace

std::optional<Pixels> ReadBmp(std::string_view file) {
  // 14 bytes of file header and the 12 of the shorter info header: the fields read before the next
  // size check all lie within these 26.
  if (file.size() < 26 || !file.starts_with("BM")) return std::nullopt;
  const std::size_t offset = Little(file, 10, 4);
  const std::uint32_t header = Little(file, 14, 4);
  const bool core = header == 12;  // the old header of OS/2: 16-bit sizes, 3-byte palette entries
  if (!core && (header < 40 || file.size() < 14 + 40)) return std::nullopt;
  // The Windows header's sizes are signed, and a negative height marks rows stored from the top.
  // In 64 bits even the lowest 32-bit height can be negated without overflow.
  const std::int64_t width = core ? std::int64_t{Little(file, 18, 2)} : std::int64_t{static_cast<std::int32_t>(Little(file, 18, 4))};
  std::int64_t height = core ? std::int64_t{Little(file, 20, 2)} : std::int64_t{static_cast<std::int32_t>(Little(file, 22, 4))};
  const unsigned bits = Little(file, core ? 24 : 28, 2);
  const std::uint32_t compression = core ? 0 : Little(file, 30, 4);
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kLargestBitmapSide || height > kLargestBitmapSide) return std::nullopt;
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return std::nullopt;
  // The palette of 2, 16 or 256 colours, or as many as the header says it uses, or as fit
  // before the pixels.
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::size_t entry = core ? 3 : 4, start = 14 + header;
    std::size_t colours = core ? 0 : Little(file, 46, 4);
    // A count of 0, or one above what the bits can index, falls back to the full palette, cut to
    // the room before the pixels: with 8 bits, pixels at 1078 and a palette at 54, (1078 - 54) / 4
    // = 256 entries.
    if (colours == 0 || colours > (1u << bits)) colours = std::min<std::size_t>(1u << bits, offset > start ? (offset - start) / entry : 0);
    if (start + colours * entry > file.size()) return std::nullopt;
    for (std::size_t i = 0; i < colours; ++i) palette.push_back(Little(file, start + i * entry, 3));
  }
  // Rows are padded to whole groups of 4 bytes: 10 pixels of 24 bits are 240 bits, so (240 + 31) /
  // 32 * 4 = 32 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  // Dividing what is left by the stride avoids a product that could overflow; the stride is at
  // least 4, as the width is above 0.
  if (offset > file.size() || (file.size() - offset) / stride < static_cast<std::size_t>(height)) return std::nullopt;

  Pixels pixels;
  pixels.width = static_cast<int>(width);
  pixels.height = static_cast<int>(height);
  pixels.rgba.resize(static_cast<std::size_t>(width * height) * 4);
  for (std::int64_t y = 0; y < height; ++y) {
    const std::string_view row = file.substr(offset + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride, stride);
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t bgr = 0;  // 0xRRGGBB as the file's blue, green, red bytes read little-endian
      const std::size_t at = static_cast<std::size_t>(x);
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bit = at * bits;
          // The leftmost pixel sits in a byte's highest bits: with 4 bits, pixel 0 is shifted
          // right by 4 and pixel 1 by 0. An index past a short palette gives black below.
          const unsigned index = (static_cast<unsigned char>(row[bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          bgr = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 16: {  // five bits of each colour
          const std::uint32_t v = Little(row, at * 2, 2);
          // Scales 0..31 to 0..255 so that 31 becomes full 255; 16 gives 131. The top bit of the
          // 16 is ignored.
          const auto five = [&](int shift) { return ((v >> shift) & 31) * 255 / 31; };
          bgr = five(10) << 16 | five(5) << 8 | five(0);
          break;
        }
        case 24: bgr = Little(row, at * 3, 3); break;
        default: bgr = Little(row, at * 4, 3); break;
      }
      char* out = &pixels.rgba[static_cast<std::size_t>(y * width + x) * 4];
      out[0] = static_cast<char>((bgr >> 16) & 0xFF);
      out[1] = static_cast<char>((bgr >> 8) & 0xFF);
      out[2] = static_cast<char>(bgr & 0xFF);
      out[3] = static_cast<char>(0xFF);
    }
  }
  return pixels;
}

Pixels GlyphOf(const Pixels& bitmap, int count) {
  Pixels glyph;
  if (bitmap.Empty()) return glyph;
  // A 32-pixel bitmap with a count of 2 gives a 16-pixel glyph. A count below 2, or above the
  // width, takes the whole bitmap, so the width never becomes 0.
  glyph.width = count > 1 && count <= bitmap.width ? bitmap.width / count : bitmap.width;
  glyph.height = bitmap.height;
  const std::size_t lowerLeft = static_cast<std::size_t>(bitmap.height - 1) * static_cast<std::size_t>(bitmap.width) * 4;
  const std::string_view clear = std::string_view(bitmap.rgba).substr(lowerLeft, 3);
  glyph.rgba.reserve(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height) * 4);
  for (int y = 0; y < glyph.height; ++y) {
    const std::string_view row = std::string_view(bitmap.rgba).substr(static_cast<std::size_t>(y) * bitmap.width * 4,
                                                                       static_cast<std::size_t>(glyph.width) * 4);
    for (std::size_t x = 0; x < row.size(); x += 4) {
      glyph.rgba += row.substr(x, 3);
      // The colour is compared without the source's alpha, and the glyph's alpha is set anew to 0
      // or 255; transparent pixels keep their colour bytes.
      glyph.rgba += row.substr(x, 3) == clear ? '\0' : static_cast<char>(0xFF);
    }
  }
  return glyph;
}

std::string PngFile(const Pixels& pixels) {
  std::string png("\x89PNG\r\n\x1A\n", 8);
  std::string header;
  AppendBig(header, static_cast<std::uint32_t>(pixels.width));
  AppendBig(header, static_cast<std::uint32_t>(pixels.height));
  // The explicit length keeps the zero bytes, at the first of which a C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits a channel, RGBA, no interlace
  Chunk(png, "IHDR", header);
  // The rows, each after its filter byte (none), in zlib's stored blocks of up to 65535 bytes.
  std::string raw;
  const std::size_t stride = static_cast<std::size_t>(pixels.width) * 4;
  raw.reserve((stride + 1) * static_cast<std::size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) {
    raw += '\0';
    raw.append(pixels.rgba, static_cast<std::size_t>(y) * stride, stride);
  }
  std::string zlib("\x78\x01", 2);
  std::size_t at = 0;
  // The body runs at least once, so that even empty data gets the final block the format requires.
  // 70000 bytes make blocks of 65535 and 4465, flagged 0 and 1.
  do {
    const std::size_t size = std::min<std::size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + size >= raw.size() ? 1 : 0);  // the last block
    zlib += static_cast<char>(size & 0xFF);
    zlib += static_cast<char>(size >> 8);
    // The length is followed by its complement, both low byte first; a decoder compares the two.
    zlib += static_cast<char>(~size & 0xFF);
    zlib += static_cast<char>((~size >> 8) & 0xFF);
    zlib.append(raw, at, size);
    at += size;
  } while (at < raw.size());
  // The checksum is taken over the raw rows, not over the block headers, and is appended high byte
  // first. Reducing at each step keeps both sums below 65521, so each fits in 16 bits.
  std::uint32_t a = 1, b = 0;  // Adler-32
  for (const char byte : raw) {
    a = (a + static_cast<unsigned char>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  AppendBig(zlib, b << 16 | a);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace quarlin
