// The picture of a form's layout as drawing primitives: the window with its caption bar and menu
// bar, each control in its look, and the tray of the components that are no controls below it,
// each turned into boxes, ellipses, lines, text runs and images with their colours. One walk
// (`DrawForm`) decides what every look shows; a `Canvas` only renders the primitives it is
// handed: the SVG writer (form_svg.h) writes them as elements, the desktop app's painter paints
// them with Qt. Both share the picture's geometry (`PictureGeometry`) too, so that a click finds
// the component drawn where it lands.
//
// Coordinates are pixels; a line one pixel wide lies on the middle of its pixels (x.5). A
// part's primitives are in the picture's coordinates, but for the controls', which are in the
// client area's (FormLayout's own coordinates).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "preview/form_layout.h"

namespace quarlin {

struct Pen {
  LayoutColor color = 0x000000;
  double width = 1;
  bool dashed = false;  // 3 pixels drawn, 2 left out
};

// How a shape is painted: filled (a share `fillOpacity` of its colour over what lies below),
// outlined, or both.
struct ShapePaint {
  std::optional<LayoutColor> fill;
  std::optional<Pen> pen;
  double fillOpacity = 1;
};

struct DrawRect {
  double x = 0, y = 0, width = 0, height = 0;
  double radius = 0;  // of its rounded corners
};

// A step of a path of straight lines, as SVG's path data writes it: M, L (absolute) and m, l
// (relative) to (a, b); H, h to the x a and V, v to the y a; Z closes the figure.
struct PathStep {
  char op = 'M';
  double a = 0, b = 0;
};

enum class TextAnchor : std::uint8_t { Start, Middle, End };

// One line of text, its baseline at y, starting at x, centred on it or ending there. The text is
// UTF-8, drawn as it is.
struct TextRun {
  double x = 0, y = 0;
  TextAnchor anchor = TextAnchor::Start;
  const LayoutFont& font;
  LayoutColor color = 0x000000;
  std::string_view text;
};

// A picture in its box: as large as it fits keeping its proportions from the box's top left
// corner (a box of its own size shows it as it is), or stretched to the box.
struct ImageRun {
  DrawRect box;
  bool stretched = false;
  // The graphic's file bytes in `format`, or the pixels of `pixels`.
  PictureFormat format = PictureFormat::None;
  std::string_view bytes;
  const Pixels* pixels = nullptr;
};

// The picture's parts: the window (component 0), each control shown, each tray icon. A canvas
// may skip a part, and every primitive of it.
struct DrawingPart {
  enum class Kind : std::uint8_t { Window, Control, TrayItem };
  Kind kind = Kind::Window;
  int component = -1;
  int control = -1;  // into FormLayout::controls, for a control's part
  std::string_view name, className;
  // What of it shows, in its coordinates: a control's visible part (or the room its text may
  // take); empty when nothing does (`hidden`).
  LayoutRect clip;
  bool hidden = false;
  // The second part of a control: a notebook's tabs, laid over what lies on it (clipped as the
  // control, and no part a click finds).
  bool again = false;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // A part's primitives follow until EndPart(); false skips them (EndPart() is not called).
  virtual bool BeginPart(const DrawingPart& part) = 0;
  virtual void EndPart() = 0;
  // The client area at `left`, `top` of the picture, `width` by `height`: the primitives until
  // EndClient() are in its coordinates and clipped by it.
  virtual void BeginClient(int left, int top, int width, int height) = 0;
  virtual void EndClient() = 0;
  // The tray's icons follow until EndTray(); BeginTray() comes only for a tray with icons.
  virtual void BeginTray() {}
  virtual void EndTray() {}

  virtual void Rect(const DrawRect& rect, const ShapePaint& paint) = 0;
  virtual void Ellipse(double cx, double cy, double rx, double ry, const ShapePaint& paint) = 0;
  virtual void Path(std::initializer_list<PathStep> steps, const ShapePaint& paint) = 0;
  virtual void Text(const TextRun& run) = 0;
  virtual void Image(const ImageRun& image) = 0;
};

// Where the parts of the picture lie, in its coordinates: the window from (0, 0), the client
// area inside it, and the tray's icons in rows below it.
struct PictureGeometry {
  int width = 0, height = 0;              // the whole picture
  int windowWidth = 0, windowHeight = 0;  // the window with its frame
  int clientLeft = 0, clientTop = 0;
  std::vector<LayoutRect> trayIcons;  // each tray component's, in layout.tray's order
};

PictureGeometry GeometryOf(const FormLayout& layout);

// Draws `layout` onto `canvas`, with `geometry` = GeometryOf(layout).
void DrawForm(const FormLayout& layout, const PictureGeometry& geometry, Canvas& canvas);

// Where a page control's tabs lie, in the client area's coordinates, one for each of its tabs.
std::vector<LayoutRect> TabRects(const LayoutControl& control);
// The tab drawn at a point of the picture, where there is one in view: its page control (into
// layout.controls; -1 for none) and in `tab` its index.
int TabAt(const FormLayout& layout, const PictureGeometry& geometry, int x, int y, int& tab);

// The component drawn at a point of the picture: a control's (the topmost shown one whose
// visible part holds it), a tray icon's, the form (0) elsewhere in its window; -1 outside them.
int ComponentAt(const FormLayout& layout, const PictureGeometry& geometry, int x, int y);

}  // namespace quarlin
