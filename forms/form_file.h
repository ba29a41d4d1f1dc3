// Form files and their form text: the conversion of a binary form file into the lines the
// generator reads, and the recognition of the kinds of form file people have.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "forms/errors.h"

namespace quarlin {

// A file that is not a form file, or is damaged; the message says why and where (the offset
// in a binary file, the line in a text one).
class EFormFileError : public QuarlinError {
 public:
  using QuarlinError::QuarlinError;
};

// Converts a binary form file (the resource header, then the "TPF0" component stream) read
// from `input` into its form text, every line ended by CR LF, written to `output`. Fails with
// EFormFileError on anything else; the text written before a failure stays in `output`.
void FormFileToText(std::istream& input, std::ostream& output);

}  // namespace quarlin
