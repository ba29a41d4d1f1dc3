// Form text made up for benchmarks: many components, nested, with lists, events and pictures.
#pragma once

#include <string>
#include <vector>

namespace quarlin::bench {

// A form of `components` components: panels holding buttons, labels, memos with two lines
// and list boxes with three items, every tenth one with an event.
std::vector<std::string> SyntheticForm(int components);

// The lines of a binary property of `bytes` bytes at nesting `indent` (blanks), as the form
// text writes it: "Glyph.Data = {", 64 digits a line, the last line ending with "}".
std::vector<std::string> BinaryPropertyLines(const std::string& path, std::size_t bytes, int indent);

}  // namespace quarlin::bench
