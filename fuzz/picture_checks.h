// What the picture's fuzz targets share: a form file read into the layout as the app and the
// command line read it, a form too large to draw being refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "preview/form_layout.h"
#include "support/line_list.h"

namespace quarlin::fuzz {

// The layout of a form file of any kind, with the size of its form text; nullopt for no form
// file, or one too large to draw.
inline std::optional<FormLayout> LayOutFuzzedForm(std::string_view bytes, std::size_t& textSize) {
  std::string text;
  try {
    ConvertFormFile(bytes, text, {});
  } catch (const EFormFileError&) {
    return std::nullopt;
  }
  textSize = text.size();
  LineList lines;
  lines.AssignText(std::move(text));
  try {
    return LayOutForm(lines);
  } catch (const EPictureError&) {
    return std::nullopt;
  }
}

}  // namespace quarlin::fuzz
