// Paints a form's layout (preview/form_layout.h) as a designer shows the form: its window with
// the caption bar and the menu bar, each control in a standard look in the form's fonts, a box
// with class and name for a class it has no look for, and below the window a tray of the
// components that are no controls, each a small icon with its name. The same painter draws
// the desktop app's picture of the form and the PNG of `quarlin-app --preview`.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <unordered_map>
#include <vector>

#include "preview/form_layout.h"

class QPainter;

namespace quarlin::app {

class FormPainter {
 public:
  // `layout` must outlive the painter and not change.
  explicit FormPainter(const FormLayout& layout);

  // The whole picture: the window with its frame, and the tray below it when there is one.
  QSize PictureSize() const { return picture_; }
  // The window alone, from (0, 0).
  QSize WindowSize() const { return window_; }
  // Where the form's client area begins in the picture.
  QPoint ClientOrigin() const { return client_; }

  // Paints what lies in `area` of the picture (in picture coordinates) onto `painter`, whose
  // coordinates are the picture's; `highlighted` (a component, into FormModel::Components()) is
  // drawn with the designer's selection handles.
  void Paint(QPainter& painter, const QRect& area, int highlighted = -1) const;

  // The component at a point of the picture: a control's, a tray icon's, the form (component 0)
  // in its window; -1 outside the window and the icons.
  int ComponentAt(QPoint point) const;
  // "Name: Class" of a component the picture draws; empty for another.
  QString Describe(int component) const;
  // Where a component is drawn in the picture; empty for one that is not drawn.
  QRect ComponentRect(int component) const;

  // The whole picture on an image of its size; a null image when it is too large to make (a
  // side longer than 16384 pixels).
  QImage Render() const;

 private:
  void PaintWindow(QPainter& painter) const;
  void PaintControl(QPainter& painter, const LayoutControl& control) const;
  void PaintTray(QPainter& painter, const QRect& area) const;
  void PaintHandles(QPainter& painter, const QRect& rect) const;
  // A control's rectangle in the picture.
  QRect PictureRect(const LayoutRect& rect) const;
  const QImage& Picture(int control) const;

  const FormLayout& layout_;
  // The texts of boxes and of the tray.
  QFont smallFont_;
  QFontMetrics smallMetrics_;
  QSize window_;
  QSize picture_;
  QPoint client_;
  int trayTop_ = 0;
  int trayColumns_ = 1;
  // Controls and tray icons by their component.
  std::unordered_map<int, int> controlOf_;
  std::unordered_map<int, int> trayOf_;
  // Whether each control is the parent of others.
  std::vector<bool> holdsControls_;
  // The pictures decoded so far, by control.
  mutable std::unordered_map<int, QImage> pictures_;
};

}  // namespace quarlin::app
