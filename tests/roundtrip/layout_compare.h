// Our layout of a form against the LCL's: the boxes the LCL gives each control once the form is
// shown (the round trip peer's layout mode writes them), read back and compared with those of
// preview/form_layout.h, control by control, by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preview/form_layout.h"

namespace quarlin::roundtrip {

struct LclBox {
  std::string name;
  std::string className;
  LayoutRect rect;  // in the form's client coordinates
  bool shown = true;
};

// The peer's lines: the form's own first (its client size), then one a control. Lines that are
// not of that form raise std::runtime_error.
std::vector<LclBox> ParseLclLayout(std::string_view text);

struct LayoutAgreement {
  int compared = 0;      // the controls both give, that the LCL shows
  int agreed = 0;        // within the tolerance, every edge (position only where noted)
  int positionOnly = 0;  // of the compared, those whose size the LCL makes from their text
  int textPlaced = 0;    // those whose place too our layout declares made from text metrics
  int leftOut = 0;       // those a parent of theirs arranges, and those without a name
  std::vector<std::string> differences;  // "Name (Class): ours 1,2 30x40, the LCL's 1,2 30x44"
};

// Compares `ours` with the LCL's boxes `theirs` (whose first is the form): each control the LCL
// shows that ours names too; edges within `tolerance` pixels agree. A control ours hides and the
// LCL shows disagrees; the form's client size counts as one box (by position alone, which always
// agrees, for a form that sizes itself).
LayoutAgreement CompareLayouts(const FormLayout& ours, const std::vector<LclBox>& theirs, int tolerance = 2);

}  // namespace quarlin::roundtrip
