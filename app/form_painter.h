// Paints a form's layout (preview/form_layout.h) as the picture's drawing (preview/form_drawing.h)
// makes it: the same primitives the SVG of `quarlin preview` is written from, painted with Qt,
// so that the desktop app's picture of the form, the PNG of `quarlin-app --preview` and the web
// page's picture show one drawing.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <unordered_map>

#include "preview/form_drawing.h"
#include "preview/form_layout.h"

class QPainter;

namespace quarlin::app {

class FormPainter {
 public:
  // `layout` must outlive the painter and not change.
  explicit FormPainter(const FormLayout& layout);

  // The whole picture: the window with its frame, and the tray below it when there is one.
  QSize PictureSize() const { return QSize(geometry_.width, geometry_.height); }
  // The window alone, from (0, 0).
  QSize WindowSize() const { return QSize(geometry_.windowWidth, geometry_.windowHeight); }
  // Where the form's client area begins in the picture.
  QPoint ClientOrigin() const { return QPoint(geometry_.clientLeft, geometry_.clientTop); }

  // Paints what lies in `area` of the picture (in picture coordinates) onto `painter`, whose
  // coordinates are the picture's; `highlighted` (a component, into FormModel::Components()) is
  // drawn with the designer's selection handles.
  void Paint(QPainter& painter, const QRect& area, int highlighted = -1) const;

  // The component at a point of the picture: a control's, a tray icon's, the form (component 0)
  // in its window; -1 outside the window and the icons.
  int ComponentAt(QPoint point) const;
  // The page control whose tab lies at a point of the picture (into layout.controls; -1 for
  // none), and in `tab` the tab's index.
  int TabAt(QPoint point, int& tab) const { return quarlin::TabAt(layout_, geometry_, point.x(), point.y(), tab); }
  // A component's control, into layout.controls; -1 for one that is no control.
  int ControlOf(int component) const {
    const auto found = controlOf_.find(component);
    return found != controlOf_.end() ? found->second : -1;
  }
  // "Name: Class" of a component the picture draws; empty for another.
  QString Describe(int component) const;
  // Where a component is drawn in the picture; empty for one that is not drawn.
  QRect ComponentRect(int component) const;

  // The whole picture on an image of its size; a null image when it is too large to make (a
  // side longer than 16384 pixels).
  QImage Render() const;

  // A picture's graphic decoded once, by the bytes it is read from.
  const QImage& Decoded(const ImageRun& image) const;

 private:
  void PaintHandles(QPainter& painter, const QRect& rect) const;

  const FormLayout& layout_;
  PictureGeometry geometry_;
  // Controls and tray icons by their component.
  std::unordered_map<int, int> controlOf_;
  std::unordered_map<int, int> trayOf_;
  mutable std::unordered_map<const void*, QImage> pictures_;
};

}  // namespace quarlin::app
