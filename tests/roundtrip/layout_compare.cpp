/*
 * Turns tab-separated layout text into boxes and tallies how far a FormLayout agrees with them.
 * ParseLclLayout cuts the text into lines and fields and throws on the first malformed one, so
 * CompareLayouts gets only complete boxes. CompareLayouts takes the first box for the form itself
 * and looks the rest up by name in lower case. The order of its tests decides which counter a box
 * goes to.
 */
#include "roundtrip/layout_compare.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace quarlin::roundtrip {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Empty fields are kept, so a nameless control's line, which begins with a tab, still gives seven.
// The views point into the caller's text and last no longer than it does.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The copy gives strtol the terminating zero it needs. "12x" stops before that zero and throws; an
// empty field would end right on it and pass as 0, hence the separate test.
int Number(std::string_view field, std::string_view line) {
  std::string text(field);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') throw std::runtime_error("not a number in the LCL's layout line: " + std::string(line));
  return static_cast<int>(value);
}

std::string Box(const LayoutRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// The limit itself agrees: with a tolerance of 2, 25 and 27 are near, 40 and 44 are not.
bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace

std::vector<LclBox> ParseLclLayout(std::string_view text) {
  std::vector<LclBox> boxes;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed must empty the text here: npos + 1 wraps to 0, which would
    // remove nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A carriage return left on the last field would make "1\r" differ from "1" and the control
    // count as hidden.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto fields = Fields(line);
    if (fields.size() != 7) throw std::runtime_error("the LCL's layout line has not 7 fields: " + std::string(line));
    boxes.push_back({std::string(fields[0]), std::string(fields[1]),
                     {Number(fields[2], line), Number(fields[3], line), Number(fields[4], line), Number(fields[5], line)},
                     fields[6] == "1"});
  }
  if (boxes.empty()) throw std::runtime_error("the LCL's layout is empty");
  return boxes;
}

LayoutAgreement CompareLayouts(const FormLayout& ours, const std::vector<LclBox>& theirs, int tolerance) {
  LayoutAgreement result;
  std::map<std::string, const LayoutControl*> byName;
  // Of two controls with the same name the first stays. The pointers hold because `ours` is not
  // changed during the comparison.
  for (const LayoutControl& control : ours.controls) byName.emplace(Lower(control.name), &control);
  bool first = true;
  for (const LclBox& box : theirs) {
    if (first) {
      first = false;
      ++result.compared;
      if (ours.autoSized) ++result.positionOnly;
      if (ours.autoSized ||
          (Near(box.rect.width, ours.clientWidth, tolerance) && Near(box.rect.height, ours.clientHeight, tolerance)))
        ++result.agreed;
      else
        result.differences.push_back(box.name + " (the form's client area): ours " + std::to_string(ours.clientWidth) +
                                     "x" + std::to_string(ours.clientHeight) + ", the LCL's " +
                                     std::to_string(box.rect.width) + "x" + std::to_string(box.rect.height));
      continue;
    }
    // Tested before any counter is touched, so a box the LCL hides appears in no total.
    if (!box.shown) continue;
    const auto found = box.name.empty() ? byName.end() : byName.find(Lower(box.name));
    // A name ours does not have is counted as left out too, not as a difference.
    if (found == byName.end() || found->second->placedByParent) {
      ++result.leftOut;
      continue;
    }
    const LayoutControl& control = *found->second;
    if (control.placedByText) {
      ++result.textPlaced;
      continue;
    }
    ++result.compared;
    const bool positionOnly = control.sizedByText;
    if (positionOnly) ++result.positionOnly;
    const LayoutRect& r = control.rect;
    const bool placed = Near(r.left, box.rect.left, tolerance) && Near(r.top, box.rect.top, tolerance);
    // With sizedByText a 40x14 label agrees with the LCL's 62x17 if its corner is near.
    const bool sized = positionOnly || (Near(r.width, box.rect.width, tolerance) && Near(r.height, box.rect.height, tolerance));
    if (control.shown && placed && sized) {
      ++result.agreed;
      continue;
    }
    std::string difference = box.name + " (" + box.className + "): ours " + Box(r) + (control.shown ? "" : " hidden") +
                             ", the LCL's " + Box(box.rect);
    if (positionOnly) difference += " (position only)";
    result.differences.push_back(std::move(difference));
  }
  return result;
}

}  // namespace quarlin::roundtrip
