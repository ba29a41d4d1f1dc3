// A text form made up for the benchmarks: the shape of form people make, at any size.
#pragma once

#include <string>

namespace quarlin::bench {

// A form of `components` components, lines ended by LF: panels of nine children each, buttons
// with an event, labels with an apostrophe and a set, memos with two lines and list boxes with
// three items, in turn. At 100,000 components it is 18.4 MB.
std::string SyntheticTextForm(int components);

}  // namespace quarlin::bench
