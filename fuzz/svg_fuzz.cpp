// Fuzzes the SVG writer over the layout: any form file drawn as `quarlin preview` draws it. The
// document is whole, its elements' sizes are never negative, and its amount stays in proportion
// to the form text (but for the cells of grids, as many as a screen holds each).
#include <cstdint>
#include <string>

#include "picture_checks.h"
#include "preview/form_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t textSize = 0;
  const auto layout = quarlin::fuzz::LayOutFuzzedForm(std::string_view(reinterpret_cast<const char*>(data), size), textSize);
  if (!layout) return 0;
  std::string svg;
  try {
    svg = quarlin::FormSvg(*layout, "fuzz.dfm");
  } catch (const quarlin::EPictureError&) {
    return 0;
  }
  if (!svg.starts_with("<?xml") || !svg.ends_with("</svg>\n")) quarlin::fuzz::Broken("the SVG is not whole", svg);
  for (const char* negative : {" width=\"-", " height=\"-", " r=\"-", " rx=\"-", " ry=\"-"})
    if (svg.find(negative) != std::string::npos) quarlin::fuzz::Broken("a size is negative", svg);
  std::size_t grids = 0;
  for (const quarlin::LayoutControl& control : layout->controls) grids += control.look == quarlin::ControlLook::Grid;
  if (svg.size() > 64 * textSize + 256 * 1024 * grids + 65536) quarlin::fuzz::Broken("the SVG outgrows its form", svg.substr(0, 4000));
  return 0;
}
