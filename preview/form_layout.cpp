/*
 * Turns form text, or the bytes of a form file, into a layout and queries or updates it
 * afterwards. File bytes become shown text lines, the lines a FormModel, and the model goes to the
 * LayOutForm overload that applies the placing rules. ControlAt and ShowPage rely on the paint
 * order of the controls, in which a parent precedes what lies on it.
 */
#include "preview/form_layout.h"

#include <algorithm>

#include "preview/form_properties.h"
#include "readers/form_file.h"
#include "readers/shown_text.h"

namespace quarlin {

LayoutRect LayoutRect::Intersect(const LayoutRect& other) const {
  const int l = std::max(left, other.left), t = std::max(top, other.top);
  const int r = std::min(Right(), other.Right()), b = std::min(Bottom(), other.Bottom());
  // Boxes that merely touch do not meet: spans 0..10 and 10..20 give l = r = 10, so the result is
  // empty.
  if (r <= l || b <= t) return LayoutRect{l, t, 0, 0};
  return LayoutRect{l, t, r - l, b - t};
}

FormLayout LayOutForm(const LineList& formText) {
  FormModel model(formText);
  return LayOutForm(model);
}

FormLayout LayOutFormFile(std::string_view bytes, const CodePage* codePage) {
  FormFileNotes notes;
  std::string formText = ConvertFormFile(bytes, {codePage}, &notes);
  LineList text;
  text.AssignText(ShowText(std::move(formText), *notes.reading.page));
  return LayOutForm(text);
}

int ControlAt(const FormLayout& layout, int x, int y) {
  for (int i = static_cast<int>(layout.controls.size()) - 1; i >= 0; --i) {
    const LayoutControl& control = layout.controls[static_cast<std::size_t>(i)];
    if (control.shown && control.visible.Contains(x, y)) return i;
  }
  return -1;
}

void ShowPage(FormLayout& layout, int control, int tab) {
  auto& controls = layout.controls;
  if (control < 0 || static_cast<std::size_t>(control) >= controls.size()) return;
  if (tab < 0 || static_cast<std::size_t>(tab) >= controls[static_cast<std::size_t>(control)].tabs.size()) return;
  controls[static_cast<std::size_t>(control)].activeTab = tab;
  // What lies on a control follows it in paint order, up to the first control that is not its.
  for (std::size_t k = static_cast<std::size_t>(control) + 1; k < controls.size() && controls[k].parent >= control; ++k) {
    LayoutControl& shown = controls[k];
    const LayoutControl& parent = controls[static_cast<std::size_t>(shown.parent)];
    // The parent comes earlier in the order, so its flag is already up to date and one pass
    // carries a hidden page down to everything on it.
    shown.shown = parent.shown && shown.ownVisible;
    if (parent.look == ControlLook::PageControl && shown.look == ControlLook::TabSheet)
      shown.shown = shown.shown && shown.page >= 0 && shown.page == parent.activeTab;
  }
}

}  // namespace quarlin
