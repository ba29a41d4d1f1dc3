// The layout's rules: where each control lands, from its own properties and its parent's.
#include <algorithm>

#include "preview/form_layout.h"
#include "preview/form_properties.h"

namespace quarlin {

FormLayout LayOutForm(const FormModel& model) {
  FormLayout layout;
  const auto& components = model.Components();
  if (components.empty()) return layout;
  const ComponentProperties form(model, 0);
  layout.name = std::string(components[0].name);
  layout.className = std::string(components[0].className);
  layout.caption = form.Text("Caption").value_or("");
  layout.clientWidth = form.IntegerOr("ClientWidth", form.IntegerOr("Width", 320));
  layout.clientHeight = form.IntegerOr("ClientHeight", form.IntegerOr("Height", 240));
  std::vector<int> controlOf(components.size(), -1);
  for (std::size_t i = 1; i < components.size(); ++i) {
    const ComponentProperties own(model, static_cast<int>(i));
    if (!own.Has("Width") && !own.Has("Height")) continue;
    LayoutControl control;
    control.component = static_cast<int>(i);
    control.name = components[i].CodeName();
    control.className = std::string(components[i].className);
    control.parent = components[i].parent > 0 ? controlOf[static_cast<std::size_t>(components[i].parent)] : -1;
    control.rect = {own.IntegerOr("Left", 0), own.IntegerOr("Top", 0), own.IntegerOr("Width", 0),
                    own.IntegerOr("Height", 0)};
    LayoutRect clip{0, 0, layout.clientWidth, layout.clientHeight};
    if (control.parent >= 0) {
      const LayoutControl& parent = layout.controls[static_cast<std::size_t>(control.parent)];
      control.rect.left += parent.rect.left;
      control.rect.top += parent.rect.top;
      clip = parent.visible;
    }
    control.visible = control.rect.Intersect(clip);
    control.text = own.Text("Caption").value_or(own.Text("Text").value_or(""));
    controlOf[i] = static_cast<int>(layout.controls.size());
    layout.controls.push_back(std::move(control));
  }
  return layout;
}

}  // namespace quarlin
