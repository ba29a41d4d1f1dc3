// A binary form file made up for the conversion benchmark: many components of the usual kinds,
// some of them with glyphs.
#pragma once

#include <cstddef>
#include <string>

namespace quarlin::bench {

// A form of `components` components, panels holding buttons, labels, memos and list boxes with
// captions, positions, fonts, events and string lists; `glyphs` of the buttons carry glyph data
// of `glyphBytes` bytes each.
std::string SyntheticBinaryForm(int components, int glyphs, std::size_t glyphBytes);

}  // namespace quarlin::bench
