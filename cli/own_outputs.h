// Telling the files quarlin wrote from those it did not, at the places a batch chose for its
// outputs: a file found there is replaced only when it is one of ours.
#pragma once

#include <cstddef>
#include <string_view>

namespace quarlin::cli {

// How much of a file's beginning IsQuarlinOutput needs to see.
inline constexpr std::size_t kOwnOutputHead = 256 * 1024;

// Whether the text that begins with `head` is what quarlin writes: generated source (its header
// comment stands first, or right after the "implementation" line of a unit), or with
// `formText` a form's text lines (the first begins with "object", "inherited" or "inline").
bool IsQuarlinOutput(std::string_view head, bool formText);

// Whether the text that begins with `head` is a picture of a form that quarlin drew: an SVG
// whose first comment, after its XML declaration, is quarlin's own (form_svg.h).
bool IsQuarlinPreview(std::string_view head);

}  // namespace quarlin::cli
