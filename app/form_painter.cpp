/*
 * Paints a laid-out form through QPainter. Paint hands DrawForm a canvas that turns each primitive
 * into Qt calls, then adds the selection on top; Render does the same on a new image. Positions
 * are the picture's, except between BeginClient and EndClient, where they count from the client
 * area's corner. Decoded graphics are kept between paints under the address of their data, so that
 * data must stay in place and unchanged as long as the painter lives.
 */
#include "app/form_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quarlin::app {

namespace {

const QColor kSelection(0x00, 0x78, 0xD7);

// The colour is 0xRRGGBB, made opaque by the top byte: 0x0000FF becomes 0xFF0000FF, solid blue.
// Only an opacity below 1 changes the alpha.
QColor Colour(LayoutColor colour, double opacity = 1) {
  QColor made(QRgb(0xFF000000u | colour));
  if (opacity < 1) made.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return made;
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QRect ToQRect(const LayoutRect& rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }

bool SameFont(const LayoutFont& a, const LayoutFont& b) {
  return a.height == b.height && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strikeOut == b.strikeOut && a.name == b.name;
}

// The picture's primitives painted with Qt: each part clipped to what of it shows, and skipped
// where it lies outside the area painted.
class QtCanvas final : public Canvas {
 public:
  QtCanvas(QPainter& painter, const QRect& area, const FormPainter& owner)
      : painter_(painter), area_(area), owner_(owner) {}

  // Returns false for a part that needs no painting. Outside the client area the part's own clip
  // only decides whether it is painted, and painting is then limited to the whole area; inside,
  // painting is limited to the visible piece of the part.
  bool BeginPart(const DrawingPart& part) override {
    if (!inClient_) {
      if (!area_.intersects(ToQRect(part.clip))) return false;
      painter_.setClipRect(area_);
      return true;
    }
    if (part.hidden) return false;
    const QRect shown = ToQRect(part.clip) & client_;
    if (shown.isEmpty()) return false;
    painter_.setClipRect(shown);
    return true;
  }
  // Nothing to undo: setClipRect replaces the clip, so the next part doesn't inherit this one's.
  void EndPart() override {}
  void BeginClient(int left, int top, int width, int height) override {
    painter_.save();
    painter_.translate(left, top);
    // The area moves into client coordinates before the two are intersected. With the client at
    // (4, 23), sized 300 by 200, an area of (0, 0, 100, 100) becomes (-4, -23, 100, 100) and
    // leaves (0, 0, 96, 77).
    client_ = QRect(0, 0, width, height) & area_.translated(-left, -top);
    painter_.setClipRect(client_);
    inClient_ = true;
  }
  void EndClient() override {
    // Takes back the translation and the clip set in BeginClient, so positions are the picture's
    // again.
    painter_.restore();
    inClient_ = false;
  }

  void Rect(const DrawRect& rect, const ShapePaint& paint) override {
    Use(paint);
    // A negative width or height counts as zero.
    const QRectF box(rect.x, rect.y, std::max(0.0, rect.width), std::max(0.0, rect.height));
    if (rect.radius > 0) painter_.drawRoundedRect(box, rect.radius, rect.radius);
    else painter_.drawRect(box);
  }
  void Ellipse(double cx, double cy, double rx, double ry, const ShapePaint& paint) override {
    Use(paint);
    painter_.drawEllipse(QPointF(cx, cy), rx, ry);
  }
  // The letters work as in SVG path data: capitals give absolute positions, small letters offsets
  // from `at`, the current point. M 2,3 then h 5 then v 4 visits (2, 3), (7, 3) and (7, 7).
  void Path(std::initializer_list<PathStep> steps, const ShapePaint& paint) override {
    QPainterPath path;
    QPointF at;
    for (const PathStep& step : steps) {
      switch (step.op) {
        case 'M': at = QPointF(step.a, step.b), path.moveTo(at); break;
        case 'm': at += QPointF(step.a, step.b), path.moveTo(at); break;
        case 'L': at = QPointF(step.a, step.b), path.lineTo(at); break;
        case 'l': at += QPointF(step.a, step.b), path.lineTo(at); break;
        case 'H': at.setX(step.a), path.lineTo(at); break;
        case 'h': at.rx() += step.a, path.lineTo(at); break;
        case 'V': at.setY(step.a), path.lineTo(at); break;
        case 'v': at.ry() += step.a, path.lineTo(at); break;
        // Any other letter closes the figure, and `at` returns to where the figure began, so a
        // relative step after it counts from there.
        default: path.closeSubpath(); at = path.currentPosition(); break;
      }
    }
    Use(paint);
    painter_.drawPath(path);
  }
  void Text(const TextRun& run) override {
    if (font_ == nullptr || !SameFont(*font_, run.font)) {
      // The system's own stand-in for a family it lacks (Liberation Sans for Arial), else a
      // sans-serif one.
      QFont font(ToQString(run.font.name));
      font.setStyleHint(QFont::SansSerif);
      // Qt refuses a pixel size of zero or less, hence the minimum of 1.
      font.setPixelSize(std::max(1, run.font.height));
      font.setBold(run.font.bold);
      font.setItalic(run.font.italic);
      font.setUnderline(run.font.underline);
      font.setStrikeOut(run.font.strikeOut);
      painter_.setFont(font);
      font_ = &run.font;
    }
    const QString text = ToQString(run.text);
    double x = run.x;
    // `run.x` is the text's left end, middle or right end. For a text 40 wide at x = 100, Middle
    // starts it at 80 and the remaining anchor at 60. `run.y` is the baseline.
    if (run.anchor != TextAnchor::Start) {
      const double width = QFontMetricsF(painter_.font()).horizontalAdvance(text);
      x -= run.anchor == TextAnchor::Middle ? width / 2 : width;
    }
    painter_.setPen(Colour(run.color));
    painter_.drawText(QPointF(x, run.y), text);
  }
  void Image(const ImageRun& image) override {
    const QImage& picture = owner_.Decoded(image);
    // A graphic that could not be decoded leaves its place unpainted.
    if (picture.isNull()) return;
    QRectF box(image.box.x, image.box.y, image.box.width, image.box.height);
    // A picture of 200 by 100 in a box of 50 by 50 gets the scale 0.25 and is drawn 50 by 25. A
    // small picture is enlarged by the same rule.
    if (!image.stretched) {
      // As large as it fits, its proportions kept, from the box's top left corner.
      const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
      box.setSize(QSizeF(picture.width() * scale, picture.height() * scale));
    }
    painter_.drawImage(box, picture);
  }

 private:
  // Sets both pen and brush each time, so that a shape never takes over those of the shape or text
  // before it.
  void Use(const ShapePaint& paint) {
    if (paint.pen) {
      QPen pen(Colour(paint.pen->color), paint.pen->width);
      // Qt's default square cap would lengthen each dash by half the pen's width at both ends; at
      // width 2 that would fill the gaps of 2.
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      // Qt measures dashes in pen widths, so the division keeps them 3 long and 2 apart at any
      // width: for width 2 the pattern is 1.5 and 1.
      if (paint.pen->dashed) pen.setDashPattern({3.0 / paint.pen->width, 2.0 / paint.pen->width});
      painter_.setPen(pen);
    } else {
      painter_.setPen(Qt::NoPen);
    }
    if (paint.fill) painter_.setBrush(Colour(*paint.fill, paint.fillOpacity));
    else painter_.setBrush(Qt::NoBrush);
  }

  QPainter& painter_;
  const QRect area_;
  const FormPainter& owner_;
  QRect client_;
  bool inClient_ = false;
  const LayoutFont* font_ = nullptr;
};

}  // namespace

FormPainter::FormPainter(const FormLayout& layout) : layout_(layout), geometry_(GeometryOf(layout)) {
  // The maps lead from a component to its index in the layout's lists. If a component occurred
  // twice, emplace would keep the first.
  for (int i = 0; i < static_cast<int>(layout.controls.size()); ++i) controlOf_.emplace(layout.controls[i].component, i);
  for (int i = 0; i < static_cast<int>(layout.tray.size()); ++i) trayOf_.emplace(layout.tray[i].component, i);
}

// A failed decoding is stored as a null image, so it isn't tried again at each paint. The
// reference returned stays valid while the map grows, because unordered_map doesn't move its
// elements.
const QImage& FormPainter::Decoded(const ImageRun& image) const {
  const void* key = image.pixels != nullptr ? static_cast<const void*>(image.pixels) : image.bytes.data();
  const auto found = pictures_.find(key);
  if (found != pictures_.end()) return found->second;
  QImage decoded;
  if (image.pixels != nullptr) {
    // This QImage only refers to the layout's pixels; copy() gives the cached one its own. Each
    // row is width * 4 bytes, without padding.
    decoded = QImage(reinterpret_cast<const uchar*>(image.pixels->rgba.data()), image.pixels->width,
                     image.pixels->height, image.pixels->width * 4, QImage::Format_RGBA8888)
                  .copy();
  } else if (!image.bytes.empty()) {
    // Indexed by the value of `image.format`, so the order must follow that enumeration. With
    // nullptr Qt recognises the format from the data.
    static const char* const kFormats[] = {nullptr, "BMP", "ICO", "PNG", "JPG"};
    decoded.loadFromData(reinterpret_cast<const uchar*>(image.bytes.data()), static_cast<int>(image.bytes.size()),
                         kFormats[static_cast<int>(image.format)]);
  }
  return pictures_.emplace(key, std::move(decoded)).first->second;
}

// Whatever is changed on `painter` is put back at the end. With the default -1 for `highlighted`,
// ComponentRect is empty and no selection is drawn.
void FormPainter::Paint(QPainter& painter, const QRect& area, int highlighted) const {
  painter.save();
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QtCanvas canvas(painter, area, *this);
  DrawForm(layout_, geometry_, canvas);
  // The canvas changes the clip as it draws, so the selection needs the whole area set again.
  // Without antialiasing its thin lines stay sharp.
  painter.setClipRect(area);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (const QRect rect = ComponentRect(highlighted); !rect.isEmpty()) {
    // A control is tinted as well; the form, which holds them all, is not.
    if (highlighted != 0) painter.fillRect(rect, QColor(kSelection.red(), kSelection.green(), kSelection.blue(), 0x28));
    PaintHandles(painter, rect);
  }
  painter.restore();
}

void FormPainter::PaintHandles(QPainter& painter, const QRect& rect) const {
  // The designer's selection: a line around the component and eight small squares on it.
  painter.setPen(kSelection);
  painter.setBrush(Qt::NoBrush);
  // An outline one pixel wide covers one pixel more than the rectangle's size in each direction,
  // so one is taken off to keep it inside.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  constexpr int kHandle = 6;
  // QRect's right() and bottom() are the last pixels inside. For a rectangle of 100 by 20 at (0,
  // 0) the handles centre on x 0, 49 and 99 and y 0, 9 and 19, and those on the border reach
  // outside it by up to 3 pixels.
  const int xs[] = {rect.left(), rect.center().x(), rect.right()};
  const int ys[] = {rect.top(), rect.center().y(), rect.bottom()};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The middle of the grid has no handle, which leaves eight.
      if (i == 1 && j == 1) continue;
      const QRect handle(xs[i] - kHandle / 2, ys[j] - kHandle / 2, kHandle, kHandle);
      painter.fillRect(handle, kSelection);
      painter.setPen(Qt::white);
      painter.drawRect(handle.adjusted(0, 0, -1, -1));
    }
}

int FormPainter::ComponentAt(QPoint point) const { return quarlin::ComponentAt(layout_, geometry_, point.x(), point.y()); }

// Component 0 is the form itself; other numbers are looked up among the controls, then the tray.
QString FormPainter::Describe(int component) const {
  const auto named = [](const std::string& name, const std::string& className) {
    return ToQString(name) + QStringLiteral(": ") + ToQString(className);
  };
  if (component == 0) return named(layout_.name, layout_.className);
  if (const auto control = controlOf_.find(component); control != controlOf_.end()) {
    const LayoutControl& c = layout_.controls[static_cast<std::size_t>(control->second)];
    return named(c.name, c.className);
  }
  if (const auto tray = trayOf_.find(component); tray != trayOf_.end()) {
    const TrayComponent& t = layout_.tray[static_cast<std::size_t>(tray->second)];
    return named(t.name, t.className);
  }
  return {};
}

QRect FormPainter::ComponentRect(int component) const {
  if (component < 0) return {};
  if (component == 0) return QRect(QPoint(0, 0), WindowSize());
  if (const auto control = controlOf_.find(component); control != controlOf_.end()) {
    const LayoutControl& c = layout_.controls[static_cast<std::size_t>(control->second)];
    // A control's rectangle counts from the client area, the result from the picture: with the
    // client at (4, 23), a control at (10, 10) is found at (14, 33). Tray icons below need no such
    // shift.
    return c.shown ? ToQRect(c.rect).translated(ClientOrigin()) : QRect();
  }
  if (const auto tray = trayOf_.find(component); tray != trayOf_.end())
    return ToQRect(geometry_.trayIcons[static_cast<std::size_t>(tray->second)]);
  return {};
}

QImage FormPainter::Render() const {
  // A side longer than the painter's coordinates reach would take gigabytes and draw nothing
  // more: such a picture is not made.
  constexpr int kLongestSide = 16384;
  const QSize size = PictureSize();
  // A side of exactly 16384 is still made.
  if (size.width() > kLongestSide || size.height() > kLongestSide) return QImage();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // Null here means that the image could not be allocated or has no size.
  if (image.isNull()) return image;
  // A new QImage holds undefined pixels; cleared, whatever the drawing doesn't cover stays
  // transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Paint(painter, QRect(QPoint(0, 0), size));
  // The painter must let go of the image before it is returned.
  painter.end();
  return image;
}

}  // namespace quarlin::app
