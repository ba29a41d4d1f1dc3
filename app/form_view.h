// The window's picture of the form: one widget that paints the part of the form in view, shrunk
// to fit where the form is larger than its place (down to half its size; beyond that it
// scrolls), with the component picked in either pane marked by the designer's handles. A click
// on a control, the form or a tray icon tells which component it is; a click on a page
// control's tab shows that page and picks it. From the keyboard (Tab reaches the picture), the
// arrow keys pick the nearest control in their direction, Home the form, and Ctrl+Page Down and
// Ctrl+Page Up show the next and the previous page of the page control the picked component lies
// on.
#pragma once

#include <QScrollArea>
#include <memory>

#include "preview/form_layout.h"

namespace quarlin::app {

class FormPainter;

class FormView : public QScrollArea {
  Q_OBJECT
 public:
  explicit FormView(QWidget* parent = nullptr);
  ~FormView() override;

  // Shows `layout`, nothing marked; Clear() shows the hint of an empty view, or why there is
  // no picture.
  void SetLayout(FormLayout layout);
  void Clear(const QString& why = {});
  bool HasForm() const { return painter_ != nullptr; }
  const QString& Why() const { return why_; }
  const FormLayout& Layout() const { return layout_; }

  // Whether the picture draws `component` (a control shown, a tray icon, the form).
  bool Draws(int component) const;
  // Marks `component` (-1: none) and scrolls it into view.
  void Highlight(int component);
  int Highlighted() const { return highlighted_; }
  // Shows page `tab` of the page control `control` (into Layout().controls).
  void ShowPage(int control, int tab);

  // The widget that paints, where a component's centre lies on it (for a click there), and
  // where a point of the picture does.
  QWidget* Canvas() const;
  QPoint CanvasPointOf(int component) const;
  QPoint ToCanvas(QPoint picture) const;
  double Scale() const { return scale_; }

 signals:
  void componentClicked(int component);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Surface;
  void Fit();
  // Picks `component` as a click on it does.
  void Pick(int component);
  // The component nearest to the one picked in the direction (dx, dy), -1 for none.
  int Neighbour(int dx, int dy) const;
  // The next (step 1) or previous (-1) page of the page control the picked component lies on.
  void TurnPage(int step);
  QPoint ToPicture(QPoint canvas) const;

  FormLayout layout_;
  QString why_;
  std::unique_ptr<FormPainter> painter_;
  Surface* canvas_;
  int highlighted_ = -1;
  double scale_ = 1.0;
};

}  // namespace quarlin::app
