#include "preview/form_layout.h"

#include <algorithm>

#include "preview/form_properties.h"
#include "readers/form_file.h"
#include "readers/shown_text.h"

namespace quarlin {

LayoutRect LayoutRect::Intersect(const LayoutRect& other) const {
  const int l = std::max(left, other.left), t = std::max(top, other.top);
  const int r = std::min(Right(), other.Right()), b = std::min(Bottom(), other.Bottom());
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

}  // namespace quarlin
