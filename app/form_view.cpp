/*
 * Shows a form's picture in a scroll area and turns mouse and keyboard input into picks of
 * components. An inner canvas paints and takes the mouse, reading the view's painter, scale and
 * mark directly; a null painter means there is no picture. Fit() sets scale and canvas size again
 * after each change of layout or view size. Positions are either picture pixels, as the painter
 * counts them, or canvas pixels, scaled and shifted by the margin. Clicks and keys end in Pick(),
 * which marks and emits; Highlight() alone marks without emitting.
 */
#include "app/form_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/form_painter.h"

namespace quarlin::app {

namespace {
// The room around the form, and how far the picture shrinks a form at most.
constexpr int kMargin = 14;
constexpr double kSmallest = 0.5;

// The desk the form lies on, as a designer shows it: the theme's window, a shade toward its text.
QColor Desk(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window), text = palette.color(QPalette::WindowText);
  // Integer shares of 92 and 8 percent: a white window (255) with black text gives 234, a dark one
  // (30) with light text (220) gives 45, so the desk stands off in either theme.
  const auto mix = [](int a, int b) { return (a * 92 + b * 8) / 100; };
  return QColor(mix(window.red(), text.red()), mix(window.green(), text.green()), mix(window.blue(), text.blue()));
}
}  // namespace

// Paints the part of the picture an update asks for; nothing else.
class FormView::Surface final : public QWidget {
 public:
  explicit Surface(FormView& view) : QWidget(&view), view_(view) {
    setObjectName(QStringLiteral("formCanvas"));
    // Qt does not erase the background for this widget, so paintEvent has to cover the whole
    // update rectangle itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Desk(palette()));
    if (view_.painter_ == nullptr) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                       view_.why_.isEmpty() ? QStringLiteral("The picture of the form opened shows here.")
                                            : QStringLiteral("No picture: ") + view_.why_ + QLatin1Char('.'));
      return;
    }
    const FormPainter& picture = *view_.painter_;
    const double scale = view_.scale_;
    // A soft shadow under the window.
    const QSize window = picture.WindowSize() * scale;
    // The layers overlap: the first pixel beyond the right and bottom edges lies under all four,
    // the fourth under one only, so the shadow fades outwards.
    for (int i = 1; i <= 4; ++i)
      painter.fillRect(QRect(QPoint(kMargin + i, kMargin + i), window), QColor(0, 0, 0, 14));
    painter.translate(kMargin, kMargin);
    painter.scale(scale, scale);
    // The update rectangle taken back to picture pixels, rounded outwards and widened by one, so
    // that scaling leaves no unpainted seam. At scale 0.5, 10 x 10 canvas pixels at (114, 114)
    // become 22 x 22 at (199, 199).
    const QRect area = QRectF(QPointF(event->rect().topLeft() - QPoint(kMargin, kMargin)) / scale,
                              QSizeF(event->rect().size()) / scale)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    picture.Paint(painter, area, view_.highlighted_);
    // The keyboard's focus: a line around the part in view.
    if (view_.hasFocus()) {
      // Back to canvas pixels, or the line would be scaled and shifted with the picture.
      painter.resetTransform();
      // The canvas's position in the viewport is negative once scrolled, so its negation is the
      // canvas point at the viewport's top left corner.
      const QRect shown(-pos(), view_.viewport()->size());
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(shown).adjusted(1, 1, -1, -1));
    }
  }
  // The tip names the component under the mouse.
  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip || view_.painter_ == nullptr) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int component = view_.painter_->ComponentAt(view_.ToPicture(help->pos()));
    if (const QString tip = component >= 0 ? view_.painter_->Describe(component) : QString(); !tip.isEmpty())
      QToolTip::showText(help->globalPos(), tip, this);
    else
      QToolTip::hideText();
    return true;
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The view takes the focus, not the canvas, because the keys are handled there; any button
    // does this, even without a picture.
    view_.setFocus(Qt::MouseFocusReason);
    if (view_.painter_ == nullptr || event->button() != Qt::LeftButton) return;
    const QPoint at = view_.ToPicture(event->position().toPoint());
    int tab = -1;
    // Tabs are tried before components, so a press on one turns the page instead of picking what
    // lies there.
    if (const int pages = view_.painter_->TabAt(at, tab); pages >= 0) {
      view_.ShowPage(pages, tab);
      return;
    }
    if (const int component = view_.painter_->ComponentAt(at); component >= 0) view_.Pick(component);
  }

 private:
  FormView& view_;
};

FormView::FormView(QWidget* parent) : QScrollArea(parent), canvas_(new Surface(*this)) {
  setObjectName(QStringLiteral("formView"));
  setFocusPolicy(Qt::StrongFocus);
  // The scroll area owns the canvas from here on; the plain pointer needs no delete.
  setWidget(canvas_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundRole(QPalette::Window);
  Fit();
}

// Defined here, where FormPainter is a complete type, as the unique_ptr's deleter needs it.
FormView::~FormView() = default;

QWidget* FormView::Canvas() const { return canvas_; }

void FormView::SetLayout(FormLayout layout) {
  // The old painter goes before the layout it was built from is replaced, and the new one is built
  // from the member, since the parameter has been moved from.
  painter_.reset();
  why_.clear();
  layout_ = std::move(layout);
  painter_ = std::make_unique<FormPainter>(layout_);
  highlighted_ = -1;
  Fit();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  canvas_->update();
}

void FormView::Clear(const QString& why) {
  why_ = why;
  painter_.reset();
  layout_ = FormLayout{};
  highlighted_ = -1;
  Fit();
  canvas_->update();
}

void FormView::Highlight(int component) {
  if (component == highlighted_) return;
  const auto area = [this](int shown) {
    if (painter_ == nullptr || shown < 0) return QRect();
    const QRect rect = painter_->ComponentRect(shown);
    if (rect.isEmpty()) return QRect();
    // The handles stand out of the rectangle by half their size.
    return QRect(ToCanvas(rect.topLeft()), ToCanvas(rect.bottomRight() + QPoint(1, 1))).adjusted(-5, -5, 5, 5);
  };
  // The old mark's area is worked out before the index changes and the new one's after, so just
  // these two places are repainted.
  canvas_->update(area(highlighted_));
  highlighted_ = component;
  const QRect now = area(component);
  canvas_->update(now);
  // Component 0, the form, is marked without scrolling. The margins are half the marked area plus
  // 8: a 60 x 20 control at full scale has an area of 71 x 31, so margins of 43 and 23 bring all
  // of it into view.
  if (!now.isEmpty() && component != 0) ensureVisible(now.center().x(), now.center().y(), now.width() / 2 + 8, now.height() / 2 + 8);
}

// Marks before it emits, and emits even if the mark stays. A slot that highlights the same
// component again meets the early return, so no loop arises.
void FormView::Pick(int component) {
  Highlight(component);
  emit componentClicked(component);
}

void FormView::ShowPage(int control, int tab) {
  if (painter_ == nullptr || control < 0 || static_cast<std::size_t>(control) >= layout_.controls.size()) return;
  // Qualified, because the plain name would find this member function.
  quarlin::ShowPage(layout_, control, tab);
  canvas_->update();
  // The page shown is picked.
  const auto& controls = layout_.controls;
  // Relies on a control's descendants following it without a gap: the first control whose parent
  // lies before the page control ends the search. For page control 3, parents 3, 4, 3, 0 stop it
  // at the fourth.
  for (std::size_t k = static_cast<std::size_t>(control) + 1; k < controls.size() && controls[k].parent >= control; ++k)
    if (controls[k].parent == control && controls[k].look == ControlLook::TabSheet && controls[k].page == tab) {
      // Forgets the mark so that Highlight() does not return early when this sheet was marked
      // already.
      highlighted_ = -1;
      Pick(controls[k].component);
      return;
    }
  Pick(controls[static_cast<std::size_t>(control)].component);
}

// Needs a painter, which keyPressEvent checks first.
int FormView::Neighbour(int dx, int dy) const {
  const QRect here = painter_->ComponentRect(highlighted_);
  // From the form, or from nothing, the first control in view.
  const bool fromForm = highlighted_ <= 0 || here.isEmpty();
  int best = -1;
  long bestScore = 0;
  const auto consider = [&](int component, const QRect& rect) {
    if (rect.isEmpty() || component == highlighted_) return;
    if (fromForm) {
      if (best < 0) best = component;
      return;
    }
    const QPoint d = rect.center() - here.center();
    const long along = dx != 0 ? d.x() * dx : d.y() * dy;
    const long across = dx != 0 ? std::abs(d.y()) : std::abs(d.x());
    if (along <= 0) return;
    // Sideways distance counts double: going right, a control 100 across and 10 down scores 120
    // and beats one 60 across and 40 down, at 140. On a tie the earlier one stays.
    const long score = along + 2 * across;
    if (best < 0 || score < bestScore) best = component, bestScore = score;
  };
  const QPoint client = painter_->ClientOrigin();
  for (const LayoutControl& control : layout_.controls)
    if (control.shown && !control.visible.Empty())
      consider(control.component, QRect(control.visible.left, control.visible.top, control.visible.width,
                                        control.visible.height)
                                      .translated(client));
  for (const TrayComponent& item : layout_.tray) consider(item.component, painter_->ComponentRect(item.component));
  return best;
}

void FormView::TurnPage(int step) {
  const auto& controls = layout_.controls;
  // Climbs from the picked control through its parents, so the innermost page control with tabs
  // turns; a component that is no control ends the loop at once.
  for (int at = painter_->ControlOf(highlighted_); at >= 0; at = controls[static_cast<std::size_t>(at)].parent) {
    const LayoutControl& pages = controls[static_cast<std::size_t>(at)];
    if (pages.look != ControlLook::PageControl || pages.tabs.empty()) continue;
    const int count = static_cast<int>(pages.tabs.size());
    // Wraps round at both ends: with 3 tabs, a step of -1 from tab 0 gives -1, then 2. A negative
    // active tab counts as the first.
    ShowPage(at, ((std::max(0, pages.activeTab) + step) % count + count) % count);
    return;
  }
}

void FormView::keyPressEvent(QKeyEvent* event) {
  if (painter_ == nullptr) return QScrollArea::keyPressEvent(event);
  const bool control = event->modifiers() & Qt::ControlModifier;
  int picked = -1;
  switch (event->key()) {
    case Qt::Key_Left: picked = Neighbour(-1, 0); break;
    case Qt::Key_Right: picked = Neighbour(1, 0); break;
    case Qt::Key_Up: picked = Neighbour(0, -1); break;
    case Qt::Key_Down: picked = Neighbour(0, 1); break;
    case Qt::Key_Home: picked = 0; break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      // Without Ctrl the page keys scroll as in any scroll area.
      if (!control) return QScrollArea::keyPressEvent(event);
      TurnPage(event->key() == Qt::Key_PageDown ? 1 : -1);
      return;
    default: return QScrollArea::keyPressEvent(event);
  }
  if (picked >= 0) Pick(picked);
}

void FormView::focusInEvent(QFocusEvent* event) {
  QScrollArea::focusInEvent(event);
  // The canvas draws the focus line but the view holds the focus, so the canvas must be told to
  // repaint.
  canvas_->update();
}

void FormView::focusOutEvent(QFocusEvent* event) {
  QScrollArea::focusOutEvent(event);
  canvas_->update();
}

bool FormView::Draws(int component) const {
  return painter_ != nullptr && !painter_->ComponentRect(component).isEmpty();
}

QPoint FormView::CanvasPointOf(int component) const {
  if (painter_ == nullptr) return {};
  return ToCanvas(painter_->ComponentRect(component).center());
}

void FormView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  Fit();
}

void FormView::Fit() {
  // The viewport's size as if no scroll bars were shown, so that their coming and going cannot
  // change the scale.
  const QSize room = maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
  if (painter_ == nullptr) {
    scale_ = 1.0;
    canvas_->resize(maximumViewportSize());
    return;
  }
  const QSize picture = painter_->PictureSize();
  double scale = 1.0;
  if (picture.width() > 0 && picture.height() > 0)
    scale = std::min({1.0, static_cast<double>(room.width()) / picture.width(),
                      static_cast<double>(room.height()) / picture.height()});
  // For a 1600 x 900 picture in room of 1000 x 600 the scale is 0.625 and the canvas 1028 x 591
  // with margins. The lower bound also catches the negative room of a view smaller than its
  // margins.
  scale_ = std::max(kSmallest, scale);
  const QSize shown(static_cast<int>(std::ceil(picture.width() * scale_)) + 2 * kMargin,
                    static_cast<int>(std::ceil(picture.height() * scale_)) + 2 * kMargin);
  // At least the viewport, so that the desk fills it.
  canvas_->resize(shown.expandedTo(viewport()->size()));
  canvas_->update();
}

QPoint FormView::ToCanvas(QPoint picture) const {
  return QPoint(kMargin + static_cast<int>(std::lround(picture.x() * scale_)),
                kMargin + static_cast<int>(std::lround(picture.y() * scale_)));
}

// Rounds down where ToCanvas rounds to the nearest, so a shrunk picture does not always map back
// exactly: at scale 0.625, picture x 101 goes to canvas 77 and returns as 100.
QPoint FormView::ToPicture(QPoint canvas) const {
  return QPoint(static_cast<int>(std::floor((canvas.x() - kMargin) / scale_)),
                static_cast<int>(std::floor((canvas.y() - kMargin) / scale_)));
}

}  // namespace quarlin::app
