// Fuzzes the picture's layout: any form file laid out, each page of each page control turned
// to, the whole drawing walked and the picture's hit tests asked all over it. Boxes stay within
// reach, what shows of a box lies inside it, a control shows only where its parent does, and
// every hit test names a component there is.
#include <cstdint>
#include <initializer_list>

#include "picture_checks.h"
#include "preview/form_drawing.h"

namespace {

// Counts the primitives and checks that every part ends where it began.
class CountingCanvas final : public quarlin::Canvas {
 public:
  bool BeginPart(const quarlin::DrawingPart&) override { return ++open, true; }
  void EndPart() override { --open; }
  void BeginClient(int, int, int width, int height) override {
    if (width < 0 || height < 0) quarlin::fuzz::Broken("a client area of a negative size");
  }
  void EndClient() override {}
  void Rect(const quarlin::DrawRect&, const quarlin::ShapePaint&) override { ++primitives; }
  void Ellipse(double, double, double rx, double ry, const quarlin::ShapePaint&) override {
    if (rx < 0 || ry < 0) quarlin::fuzz::Broken("an ellipse of a negative size");
    ++primitives;
  }
  void Path(std::initializer_list<quarlin::PathStep>, const quarlin::ShapePaint&) override { ++primitives; }
  void Text(const quarlin::TextRun&) override { ++primitives; }
  void Image(const quarlin::ImageRun&) override { ++primitives; }
  int open = 0;
  std::size_t primitives = 0;
};

bool WithinReach(const quarlin::LayoutRect& r) {
  const long long right = static_cast<long long>(r.left) + r.width, bottom = static_cast<long long>(r.top) + r.height;
  return r.width >= 0 && r.height >= 0 && r.left >= -quarlin::kFarthest && r.top >= -quarlin::kFarthest &&
         right <= quarlin::kFarthest && bottom <= quarlin::kFarthest;
}

void CheckControls(const quarlin::FormLayout& layout) {
  const auto& controls = layout.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const quarlin::LayoutControl& c = controls[i];
    if (!WithinReach(c.rect)) quarlin::fuzz::Broken("a box out of reach", c.name);
    if (!c.visible.Empty() && c.rect.Intersect(c.visible) != c.visible) quarlin::fuzz::Broken("a visible part outside its box", c.name);
    if (c.font.height < 1 || c.font.height > quarlin::kLargestFont) quarlin::fuzz::Broken("a font out of range", c.name);
    if (c.parent >= static_cast<int>(i)) quarlin::fuzz::Broken("a parent after its child", c.name);
    if (c.parent >= 0 && c.shown && !controls[static_cast<std::size_t>(c.parent)].shown)
      quarlin::fuzz::Broken("a control shown on a parent that is not", c.name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t textSize = 0;
  auto layout = quarlin::fuzz::LayOutFuzzedForm(std::string_view(reinterpret_cast<const char*>(data), size), textSize);
  if (!layout) return 0;
  if (layout->clientWidth < 0 || layout->clientHeight < 0 || layout->clientWidth > quarlin::kLargestPictureSide ||
      layout->clientHeight > quarlin::kLargestPictureSide)
    quarlin::fuzz::Broken("a client area out of range");
  CheckControls(*layout);
  // Every page of every page control, in turn.
  for (std::size_t i = 0; i < layout->controls.size(); ++i)
    for (std::size_t tab = 0; tab < layout->controls[i].tabs.size() && tab < 8; ++tab) {
      quarlin::ShowPage(*layout, static_cast<int>(i), static_cast<int>(tab));
      CheckControls(*layout);
    }
  quarlin::PictureGeometry geometry;
  try {
    geometry = quarlin::GeometryOf(*layout);
  } catch (const quarlin::EPictureError&) {
    return 0;
  }
  CountingCanvas canvas;
  quarlin::DrawForm(*layout, geometry, canvas);
  if (canvas.open != 0) quarlin::fuzz::Broken("a part left open");
  // The hit tests on a grid of points over the picture and a little beyond it.
  const auto drawn = [&](int component) {
    if (component == -1 || component == 0) return true;
    for (const quarlin::LayoutControl& control : layout->controls)
      if (control.component == component) return control.shown;
    for (const quarlin::TrayComponent& item : layout->tray)
      if (item.component == component) return true;
    return false;
  };
  for (int gx = -1; gx <= 16; ++gx)
    for (int gy = -1; gy <= 16; ++gy) {
      const int x = static_cast<int>(static_cast<long long>(geometry.width) * gx / 16);
      const int y = static_cast<int>(static_cast<long long>(geometry.height) * gy / 16);
      if (!drawn(quarlin::ComponentAt(*layout, geometry, x, y))) quarlin::fuzz::Broken("a hit on a component not drawn");
      int tab = -1;
      const int pages = quarlin::TabAt(*layout, geometry, x, y, tab);
      if (pages >= 0 && (static_cast<std::size_t>(pages) >= layout->controls.size() || tab < 0 ||
                         static_cast<std::size_t>(tab) >= layout->controls[static_cast<std::size_t>(pages)].tabs.size()))
        quarlin::fuzz::Broken("a tab hit out of range");
    }
  return 0;
}
