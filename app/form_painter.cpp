/*
 * Draws the layout of a form as a picture: a window with caption and menu bar, the controls inside
 * it, and below it a tray of icons for the non-visual components. The constructor derives the
 * sizes and lookup tables from the layout; Paint then draws what meets a given area, and Render
 * does so for the whole picture. ComponentAt, ComponentRect and Describe use the same tables to
 * get from a point to a component number, and from there to a place or a name. Layout rectangles
 * count from the client area's corner, and PictureRect shifts them into the picture. Component 0
 * is the form itself.
 */
#include "app/form_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace quarlin::app {

namespace {

// The window in a Windows 10 look: a thin accent line around a white frame and caption bar.
const QColor kAccent(0x2B, 0x57, 0x97);
const QColor kFrame(0xFF, 0xFF, 0xFF);
const QColor kMenuBar(0xFF, 0xFF, 0xFF);
const QColor kButtonFace(0xE1, 0xE1, 0xE1);
const QColor kButtonLine(0xAD, 0xAD, 0xAD);
const QColor kEditLine(0x7A, 0x7A, 0x7A);
const QColor kListLine(0x82, 0x87, 0x90);
const QColor kGroupLine(0xDC, 0xDC, 0xDC);
const QColor kShadow(0xA0, 0xA0, 0xA0);
const QColor kTabLine(0xD9, 0xD9, 0xD9);
const QColor kGridLine(0xD0, 0xD0, 0xD0);
const QColor kFixedCell(0xF0, 0xF0, 0xF0);
const QColor kSelection(0x00, 0x78, 0xD7);
const QColor kTrayFill(0xF7, 0xF7, 0xF7);
const QColor kTrayLine(0xD0, 0xD0, 0xD0);
const QColor kQuiet(0x60, 0x60, 0x60);

// The tray: a heading, then icons in cells of this size, in rows as wide as the window.
constexpr int kTrayGap = 10;
constexpr int kTrayHeading = 20;
constexpr int kCellWidth = 92;
// The icon starts 2 pixels below the cell's top and the name 32 below it, which leaves 22 pixels
// for the line of text. PaintTray, ComponentAt and ComponentRect all work from these sizes, so
// they stay in step when one changes.
constexpr int kCellHeight = 54;
constexpr int kIcon = 28;
constexpr int kTrayMargin = 8;
constexpr int kCaptionButton = 46;

// Red is in the highest of the three colour bytes, as in QRgb; the OR makes the colour opaque. So
// 0x2B5797 becomes red 0x2B, green 0x57, blue 0x97.
QColor Colour(LayoutColor colour) { return QColor(QRgb(0xFF000000u | colour)); }

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont MakeFont(const LayoutFont& font) {
  QFont made(Text(font.name));
  made.setStyleHint(QFont::SansSerif);
  // Qt accepts no pixel size below 1, so a height of zero or less becomes 1.
  made.setPixelSize(std::max(1, font.height));
  made.setBold(font.bold);
  made.setItalic(font.italic);
  made.setUnderline(font.underline);
  made.setStrikeOut(font.strikeOut);
  return made;
}

// A radio group's item as its button shows it: "&" marks the accelerator, "&&" stands for "&".
QString ShownCaption(const std::string& caption) {
  QString shown;
  const QString text = Text(caption);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the marker and takes the next character as it is: "&Open" gives "Open" and "A&&B"
    // gives "A&B". A lone "&" at the very end has nothing to mark and is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// Compares the fields that MakeFont uses. The colour is left out because it goes into the pen. A
// field added to MakeFont must be added here too, or Paint would keep the font of the previous
// control.
bool SameFont(const LayoutFont& a, const LayoutFont& b) {
  return a.height == b.height && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strikeOut == b.strikeOut && a.name == b.name;
}

// The window's own texts (its title, its menu bar, the tray) in the system's font.
QFont SystemFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

Qt::Alignment Horizontal(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Right: return Qt::AlignRight;
    case TextAlignment::Left: break;
  }
  return Qt::AlignLeft;
}

// A one-pixel frame along the inside of `rect`.
void Outline(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
  // shrinking the right and bottom lines would fall outside `rect`.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// A raised (light above and left) or lowered frame.
void Bevel(QPainter& painter, const QRect& rect, bool raised) {
  const QColor light = Qt::white, dark = kShadow;
  painter.setPen(raised ? light : dark);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  // Drawn second, so the lower-left and upper-right corner pixels, which both pairs of lines
  // share, take this colour.
  painter.setPen(raised ? dark : light);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
}

void Box(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& line) {
  painter.fillRect(rect, fill);
  Outline(painter, rect, line);
}

// Lines of text from the top of `rect`, as many as it holds.
void TextLines(QPainter& painter, const QRect& rect, const std::vector<std::string>& lines) {
  // The row height comes from the font already set on the painter, so the caller must have chosen
  // it.
  const int height = painter.fontMetrics().height();
  int y = rect.top();
  for (const std::string& line : lines) {
    // A line that starts above the bottom is still drawn, even if it runs past it; the clip set in
    // Paint cuts off the rest.
    if (y >= rect.bottom()) break;
    painter.drawText(QRect(rect.left(), y, rect.width(), height), Qt::AlignLeft | Qt::AlignVCenter, Text(line));
    y += height;
  }
}

// The small downward arrow of a combo box.
void Chevron(QPainter& painter, QPoint centre) {
  QPen pen(QColor(0x40, 0x40, 0x40));
  pen.setWidthF(1.3);
  painter.setPen(pen);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.drawPolyline(QPolygonF({QPointF(centre.x() - 4, centre.y() - 2), QPointF(centre.x(), centre.y() + 2),
                                  QPointF(centre.x() + 4, centre.y() - 2)}));
  // Straight frames and lines elsewhere are drawn without antialiasing, which would blur them over
  // two pixels, so the setting is put back.
  painter.setRenderHint(QPainter::Antialiasing, false);
}

// Searches without regard to case. The casts to unsigned char are needed because std::tolower is
// undefined for negative values, which a plain char can hold for bytes outside ASCII.
bool Holds(const std::string& className, const char* part) {
  const auto found = std::search(className.begin(), className.end(), part, part + std::strlen(part),
                                 [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
  return found != className.end();
}

// A tray icon's picture, after the kind of component its class names.
void TrayGlyph(QPainter& painter, const QRect& icon, const std::string& className) {
  // The first matching test wins, so the order of the branches is part of the result. The colours
  // and pens set here stay on the painter, and the last branch changes the font as well; PaintTray
  // sets its own again afterwards.
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Leaves 16 of the icon's 28 pixels each way for the picture.
  const QRect inner = icon.adjusted(6, 6, -6, -6);
  const QColor blue(0x2B, 0x6C, 0xC4), green(0x3A, 0x9D, 0x5D), orange(0xE0, 0x8A, 0x1E), grey(0x55, 0x5F, 0x6B);
  if (Holds(className, "Menu")) {
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), 4), blue);
    for (int i = 0; i < 3; ++i)
      painter.fillRect(QRect(inner.left() + 2, inner.top() + 7 + 4 * i, inner.width() - 6 - 2 * i, 2), grey);
  } else if (Holds(className, "Dialog")) {
    painter.setPen(grey);
    painter.setBrush(Qt::white);
    painter.drawRect(inner.adjusted(0, 0, -1, -1));
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), 4), blue);
    painter.fillRect(QRect(inner.right() - 7, inner.bottom() - 5, 6, 3), grey);
  } else if (Holds(className, "Timer")) {
    painter.setPen(QPen(orange, 1.6));
    painter.setBrush(Qt::white);
    painter.drawEllipse(inner);
    painter.drawLine(inner.center(), QPoint(inner.center().x(), inner.top() + 3));
    painter.drawLine(inner.center(), QPoint(inner.right() - 4, inner.center().y()));
  } else if (Holds(className, "Image") || Holds(className, "Icon")) {
    // Four squares of 7 pixels with a one-pixel gap: half of 16 is 8, less 1.
    const int half = inner.width() / 2;
    painter.fillRect(QRect(inner.left(), inner.top(), half - 1, half - 1), blue);
    painter.fillRect(QRect(inner.left() + half, inner.top(), half - 1, half - 1), green);
    painter.fillRect(QRect(inner.left(), inner.top() + half, half - 1, half - 1), orange);
    painter.fillRect(QRect(inner.left() + half, inner.top() + half, half - 1, half - 1), grey);
  } else if (Holds(className, "Table") || Holds(className, "Query") || Holds(className, "Data") ||
             Holds(className, "Connection") || Holds(className, "SQL") || Holds(className, "Transaction") ||
             Holds(className, "DB")) {
    painter.setPen(QPen(green.darker(130), 1.2));
    painter.setBrush(green);
    const QRectF body(inner.left() + 1, inner.top() + 3, inner.width() - 2, inner.height() - 6);
    painter.drawRect(body);
    painter.drawEllipse(QRectF(body.left(), body.bottom() - 3, body.width(), 6));
    // The lighter lid goes on last, so that it covers the body's upper edge and the whole reads as
    // a cylinder.
    painter.setBrush(green.lighter(140));
    painter.drawEllipse(QRectF(body.left(), body.top() - 3, body.width(), 6));
  } else if (Holds(className, "Action")) {
    // The database branch has to be tested before this one: as case is ignored, "Transaction" also
    // holds "action" and would end up here.
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    painter.drawPolygon(QPolygon({QPoint(inner.center().x() + 2, inner.top()), QPoint(inner.left() + 3, inner.center().y() + 1),
                                  QPoint(inner.center().x(), inner.center().y() + 1),
                                  QPoint(inner.center().x() - 2, inner.bottom()),
                                  QPoint(inner.right() - 3, inner.center().y() - 1),
                                  QPoint(inner.center().x(), inner.center().y() - 1)}));
  } else {
    // The class's first letters after its T.
    QString letters = Text(className);
    // A class called just "T" keeps its letter, so there is something to draw. "TXPManifest" shows
    // as "XPM".
    if (letters.size() > 1 && letters.front() == QLatin1Char('T')) letters.remove(0, 1);
    painter.setPen(grey);
    painter.setFont(SystemFont(11, true));
    painter.drawText(icon, Qt::AlignCenter, letters.left(3));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

// Measures once what painting and hit-testing rely on, so a changed layout needs a new painter.
FormPainter::FormPainter(const FormLayout& layout)
    : layout_(layout), smallFont_(SystemFont(11)), smallMetrics_(smallFont_) {
  // At least one pixel, so that the accent line around the window does not lie over the client
  // area.
  const int border = std::max(1, layout.borderWidth);
  // For a client area of 300 by 200, a border of 1, a caption of 30 and no menu, the window is 302
  // by 232 and the client area starts at (1, 31). Negative client sizes count as zero.
  window_ = QSize(std::max(0, layout.clientWidth) + 2 * border,
                  border + layout.captionHeight + layout.menuHeight + std::max(0, layout.clientHeight) + border);
  client_ = QPoint(border, border + layout.captionHeight + layout.menuHeight);
  picture_ = window_;
  holdsControls_.assign(layout.controls.size(), false);
  for (int i = 0; i < static_cast<int>(layout.controls.size()); ++i) {
    // If a component number occurs twice, emplace keeps the first entry.
    controlOf_.emplace(layout.controls[i].component, i);
    // Accepts a parent only if it stands earlier in the list; a negative or later index is passed
    // over. PaintControl reads the flags to place the name of a plain box.
    if (const int parent = layout.controls[i].parent; parent >= 0 && parent < i) holdsControls_[parent] = true;
  }
  for (int i = 0; i < static_cast<int>(layout.tray.size()); ++i) trayOf_.emplace(layout.tray[i].component, i);
  if (!layout.tray.empty()) {
    trayTop_ = window_.height() + kTrayGap;
    // At least four columns, even under a narrow window, where the picture then grows wider than
    // the window. A window of 302 pixels has room for (302 - 16) / 92 = 3, so it gets 4, and the
    // picture becomes 4 * 92 + 16 = 384 wide.
    trayColumns_ = std::max(4, (window_.width() - 2 * kTrayMargin) / kCellWidth);
    // Rounds up: five components in four columns need (5 + 3) / 4 = 2 rows.
    const int rows = (static_cast<int>(layout.tray.size()) + trayColumns_ - 1) / trayColumns_;
    picture_ = QSize(std::max(window_.width(), trayColumns_ * kCellWidth + 2 * kTrayMargin),
                     trayTop_ + kTrayHeading + rows * kCellHeight + kTrayMargin);
  }
}

QRect FormPainter::PictureRect(const LayoutRect& rect) const {
  return QRect(client_.x() + rect.left, client_.y() + rect.top, rect.width, rect.height);
}

// Decodes a control's picture at its first use and keeps it by control index. An empty or
// unreadable picture is kept too, as a null image, so that it is not decoded again at each
// repaint.
const QImage& FormPainter::Picture(int control) const {
  const auto found = pictures_.find(control);
  if (found != pictures_.end()) return found->second;
  const LayoutControl& c = layout_.controls[static_cast<std::size_t>(control)];
  // Indexed by the value of pictureFormat, so the order must match that enumeration. The null
  // entry leaves it to Qt to tell the format from the data.
  static const char* const kFormats[] = {nullptr, "BMP", "ICO", "PNG", "JPG"};
  QImage image;
  if (!c.picture.empty())
    image.loadFromData(reinterpret_cast<const uchar*>(c.picture.data()), static_cast<int>(c.picture.size()),
                       kFormats[static_cast<int>(c.pictureFormat)]);
  return pictures_.emplace(control, std::move(image)).first->second;
}

// Paints from back to front: window, controls in list order, tray, and last the selection, so that
// nothing covers its handles. A `highlighted` number without a rectangle, such as a negative one,
// draws no selection.
void FormPainter::Paint(QPainter& painter, const QRect& area, int highlighted) const {
  painter.save();
  // Replaces any clip the caller had set; the restore at the end brings that one back.
  painter.setClipRect(area);
  if (area.intersects(QRect(QPoint(0, 0), window_))) PaintWindow(painter);
  // Controls are cut to this rectangle, so none can paint over the caption, the menu bar or the
  // frame.
  const QRect client(client_, QSize(layout_.clientWidth, layout_.clientHeight));
  // Each control sets the pens and brushes it uses, so that none needs the painter's state saved;
  // only its clip is set anew. Most controls share their font with the one before.
  const LayoutFont* lastFont = nullptr;
  for (const LayoutControl& control : layout_.controls) {
    if (!control.shown || control.visible.Empty()) continue;
    // A label sized by its text may run past its designed size, inside its parent.
    const bool grows = control.look == ControlLook::Label && control.sizedByText;
    const LayoutRect& room = !grows ? control.visible
                             : control.parent >= 0 ? layout_.controls[static_cast<std::size_t>(control.parent)].visible
                                                   : LayoutRect{0, 0, layout_.clientWidth, layout_.clientHeight};
    // What remains is the part of the control that its parents leave visible, that lies in the
    // client area and that needs repainting. If that is empty, the control costs no drawing at
    // all.
    const QRect visible = PictureRect(room) & client & area;
    if (visible.isEmpty()) continue;
    painter.setClipRect(visible);
    // Starts from no font, because PaintWindow may have left its own on the painter. The saving
    // works as long as PaintControl returns with the font it was given.
    if (lastFont == nullptr || !SameFont(*lastFont, control.font)) {
      painter.setFont(MakeFont(control.font));
      lastFont = &control.font;
    }
    PaintControl(painter, control);
  }
  // The clip still belongs to the last control painted and would cut off the tray and the handles.
  painter.setClipRect(area);
  if (!layout_.tray.empty()) PaintTray(painter, area);
  if (const QRect rect = ComponentRect(highlighted); !rect.isEmpty()) {
    // A control is tinted as well; the form, which holds them all, is not.
    if (highlighted != 0) painter.fillRect(rect, QColor(kSelection.red(), kSelection.green(), kSelection.blue(), 0x28));
    PaintHandles(painter, rect);
  }
  painter.restore();
}

void FormPainter::PaintWindow(QPainter& painter) const {
  const QRect window(QPoint(0, 0), window_);
  painter.fillRect(window, kFrame);
  Outline(painter, window, kAccent);
  const int border = client_.x();
  // The caption bar: the form's icon, its caption, and the three buttons at the right.
  const QRect bar(border, border, window_.width() - 2 * border, layout_.captionHeight);
  const QRect icon(bar.left() + 4, bar.center().y() - 7, 16, 14);
  painter.fillRect(icon, Qt::white);
  Outline(painter, icon, kAccent);
  painter.fillRect(QRect(icon.left(), icon.top(), icon.width(), 4), kAccent);
  painter.setPen(Qt::black);
  painter.setFont(SystemFont(12));
  // Three buttons take 3 * 46 = 138 pixels, and 40 are set aside for icon and caption. They are
  // therefore drawn in full from a bar width of 178 on, and not at all below that.
  const int buttons = std::min(3 * kCaptionButton, std::max(0, bar.width() - 40));
  painter.drawText(QRect(icon.right() + 8, bar.top(), bar.width() - buttons - icon.width() - 16, bar.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(Text(layout_.caption), Qt::ElideRight,
                                                    std::max(0, bar.width() - buttons - icon.width() - 16)));
  if (buttons == 3 * kCaptionButton) {
    painter.setPen(QColor(0x20, 0x20, 0x20));
    const int y = bar.center().y();
    // The middle of the leftmost of three 46-pixel slots; the other two symbols follow at steps of
    // one slot.
    const int minimise = bar.right() - 3 * kCaptionButton + kCaptionButton / 2;
    painter.drawLine(minimise - 5, y, minimise + 5, y);
    const int maximise = minimise + kCaptionButton;
    painter.drawRect(maximise - 5, y - 5, 10, 10);
    const int close = maximise + kCaptionButton;
    // Just the slanted strokes of the cross gain from smoothing; the straight symbols before it
    // stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawLine(close - 5, y - 5, close + 5, y + 5);
    painter.drawLine(close - 5, y + 5, close + 5, y - 5);
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  // The menu bar: the main menu's top-level captions.
  if (layout_.menuHeight > 0) {
    const QRect menu(border, bar.bottom() + 1, bar.width(), layout_.menuHeight);
    painter.fillRect(menu, kMenuBar);
    painter.setPen(Qt::black);
    painter.setFont(SystemFont(12));
    int x = menu.left() + 2;
    for (const std::string& caption : layout_.menu) {
      const QString text = Text(caption);
      // The extra 14 pixels are 7 on either side of the centred caption.
      const int width = painter.fontMetrics().horizontalAdvance(text) + 14;
      painter.drawText(QRect(x, menu.top(), width, menu.height()), Qt::AlignCenter, text);
      x += width;
      // Once past the right end, further captions would not be seen.
      if (x > menu.right()) break;
    }
    painter.setPen(QColor(0xF0, 0xF0, 0xF0));
    painter.drawLine(menu.bottomLeft(), menu.bottomRight());
  }
  // The form's own colour, laid down before Paint puts the controls on top.
  painter.fillRect(QRect(client_, QSize(layout_.clientWidth, layout_.clientHeight)), Colour(layout_.color));
}

// Expects Paint to have set the control's font and clip: text is measured with the painter's
// current font. `control` must be an element of layout_.controls itself, not a copy, because its
// index is found from its address.
void FormPainter::PaintControl(QPainter& painter, const LayoutControl& control) const {
  const QRect r = PictureRect(control.rect);
  const QColor fill = Colour(control.color);
  const QString text = Text(control.text);
  const QColor ink = Colour(control.font.color);
  const QFontMetrics metrics = painter.fontMetrics();
  const Qt::Alignment horizontal = Horizontal(control.alignment);
  const auto caption = [&](const QRect& where, int flags) {
    // No room for a line of it: nothing would show but a sliver.
    if (text.isEmpty() || (!control.sizedByText && (where.height() * 2 < metrics.height() || where.width() < 3))) return;
    painter.setPen(ink);
    painter.drawText(where, flags, text);
  };
  // A mark's caption beside it: a check box's or a radio button's.
  const auto markCaption = [&] { caption(r.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter); };
  // A 13-pixel square centred on the control's height. The caption starts 17 pixels in, which
  // leaves a gap of 4.
  const QRect mark(r.left(), r.center().y() - 6, 13, 13);

  switch (control.look) {
    case ControlLook::Button:
      // The face is a fixed grey, whatever colour the layout gives the button.
      Box(painter, r, kButtonFace, kButtonLine);
      caption(r, Qt::AlignCenter);
      break;
    case ControlLook::Edit:
      Box(painter, r, fill, kEditLine);
      caption(r.adjusted(4, 0, -4, 0), static_cast<int>(horizontal | Qt::AlignVCenter));
      break;
    case ControlLook::Label:
      // A label sized by its text shows it whole, in whatever room our font needs for it.
      caption(r, static_cast<int>(horizontal | Qt::AlignTop) | (control.wordWrap ? Qt::TextWordWrap : 0) |
                     (control.sizedByText ? Qt::TextDontClip : 0));
      break;
    case ControlLook::CheckBox:
      Box(painter, mark, Qt::white, QColor(0x33, 0x33, 0x33));
      if (control.checked) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.8));
        painter.drawPolyline(QPolygonF({QPointF(mark.left() + 3, mark.top() + 6.5), QPointF(mark.left() + 5.5, mark.top() + 9),
                                        QPointF(mark.left() + 10, mark.top() + 3.5)}));
        painter.setRenderHint(QPainter::Antialiasing, false);
      }
      markCaption();
      break;
    case ControlLook::RadioButton:
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QColor(0x33, 0x33, 0x33));
      painter.setBrush(Qt::white);
      // The half-pixel inset puts the thin antialiased line on pixel centres, so it stays one
      // pixel wide instead of smearing over two. The dot below is 13 - 7 = 6 pixels across.
      painter.drawEllipse(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5));
      if (control.checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x33, 0x33, 0x33));
        painter.drawEllipse(QRectF(mark).adjusted(3.5, 3.5, -3.5, -3.5));
      }
      painter.setRenderHint(QPainter::Antialiasing, false);
      markCaption();
      break;
    case ControlLook::GroupBox: {
      painter.fillRect(r, fill);
      // The frame runs through the middle of its caption, along its top without one.
      const int top = text.isEmpty() ? r.top() : r.top() + metrics.height() / 2;
      // QRect::bottom() is the last row inside the rectangle, so the height needs the 1 added to
      // end on the control's own last row.
      Outline(painter, QRect(r.left(), top, r.width(), r.bottom() - top + 1), kGroupLine);
      if (!text.isEmpty()) {
        const int width = metrics.horizontalAdvance(text) + 6;
        // At most as wide as the frame less 6 pixels at either side, so that a long caption leaves
        // the corners visible.
        const QRect place(r.left() + 6, r.top(), std::min(width, r.width() - 12), metrics.height());
        // Wipes out the piece of frame line behind the caption; it must come after the frame and
        // before the text.
        painter.fillRect(place, fill);
        caption(place, Qt::AlignCenter);
      }
      // A radio group's items, one a row, spread over the frame's inside.
      if (!control.items.empty()) {
        const QRect inside(r.left() + 8, top + metrics.height() / 2 + 2, r.width() - 16, r.bottom() - top - metrics.height() / 2 - 4);
        const int rows = static_cast<int>(control.items.size());
        // Kept as a fraction, so that rounding does not add up from row to row. Four items in 90
        // pixels have a step of 22.5 and centres at 11, 33, 56 and 78; a whole step of 22 would
        // put the last at 77.
        const double step = static_cast<double>(inside.height()) / rows;
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int i = 0; i < rows; ++i) {
          const int centre = inside.top() + static_cast<int>(step * i + step / 2);
          const QRectF ring(inside.left() + 0.5, centre - 6 + 0.5, 12, 12);
          painter.setPen(QColor(0x33, 0x33, 0x33));
          painter.setBrush(Qt::white);
          painter.drawEllipse(ring);
          // An index outside the list, such as -1, matches no row, and no button is filled.
          if (i == control.itemIndex) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x33, 0x33, 0x33));
            painter.drawEllipse(ring.adjusted(3, 3, -3, -3));
          }
          // Drawing the ring changed the pen, so the text colour is set again for each row.
          painter.setPen(ink);
          painter.drawText(QRect(inside.left() + 18, centre - metrics.height() / 2, inside.width() - 18, metrics.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, ShownCaption(control.items[static_cast<std::size_t>(i)]));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
      }
      break;
    }
    case ControlLook::Panel:
      painter.fillRect(r, fill);
      Bevel(painter, r.adjusted(0, 0, -1, -1), true);
      caption(r, Qt::AlignCenter);
      break;
    case ControlLook::ListBox:
      Box(painter, r, fill, kListLine);
      // The chosen item on the selection's colour.
      if (control.itemIndex >= 0 && control.itemIndex < static_cast<int>(control.items.size()))
        painter.fillRect(QRect(r.left() + 1, r.top() + 2 + control.itemIndex * metrics.height(), r.width() - 2, metrics.height()),
                         kSelection);
      // Rows are placed by the same sum as the selection bar above, 2 pixels plus the row times
      // the text height; the two must change together. The bar is already painted, so its text is
      // drawn over it in white.
      for (int i = 0; i < static_cast<int>(control.items.size()); ++i) {
        const int y = r.top() + 2 + i * metrics.height();
        if (y >= r.bottom()) break;
        painter.setPen(i == control.itemIndex ? QColor(Qt::white) : ink);
        painter.drawText(QRect(r.left() + 3, y, r.width() - 5, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         Text(control.items[static_cast<std::size_t>(i)]));
      }
      break;
    case ControlLook::ComboBox: {
      Box(painter, r, fill, kEditLine);
      // Sixteen pixels just inside the right frame line. The text below stops 20 pixels short of
      // the right edge, so it does not run under the arrow.
      const QRect button(r.right() - 16, r.top() + 1, 16, r.height() - 2);
      Chevron(painter, button.center());
      // Without a text of its own it shows its chosen item.
      QString shown = text;
      // The index is checked against the list because it may be -1 or lie beyond the end.
      if (shown.isEmpty() && control.itemIndex >= 0 && control.itemIndex < static_cast<int>(control.items.size()))
        shown = Text(control.items[static_cast<std::size_t>(control.itemIndex)]);
      // Chevron left its own pen on the painter.
      painter.setPen(ink);
      painter.drawText(r.adjusted(4, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
      break;
    }
    case ControlLook::Memo:
      Box(painter, r, fill, kListLine);
      painter.setPen(ink);
      // Stored lines are drawn one by one without wrapping; the plain text, used when there are
      // none, is wrapped to the width.
      if (!control.items.empty())
        TextLines(painter, r.adjusted(4, 2, -2, -2), control.items);
      else
        caption(r.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
      break;
    case ControlLook::Grid: {
      Box(painter, r, fill, kListLine);
      // Each cell gets one pixel more for its grid line. The minimum of 4 keeps the divisions
      // below away from zero and the number of cells drawn within bounds.
      const int cellWidth = std::max(4, control.cellWidth) + 1, cellHeight = std::max(4, control.cellHeight) + 1;
      // One column more than fits whole, so that the cut-off one at the edge is drawn too. A width
      // of 200 with cells of 64 gives 200 / 65 + 1 = 4. However large the grid is, no more cells
      // are drawn than the control can show.
      const int columns = std::min(control.columns, r.width() / cellWidth + 1);
      const int rows = std::min(control.rows, r.height() / cellHeight + 1);
      const QRect inner = r.adjusted(1, 1, -1, -1);
      for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
          const QRect cell(inner.left() + column * cellWidth, inner.top() + row * cellHeight, cellWidth - 1, cellHeight - 1);
          // Headings are the first rows from the top and the first columns from the left; a cell
          // in either is shown raised.
          const bool fixed = row < control.fixedRows || column < control.fixedColumns;
          painter.fillRect(cell, fixed ? kFixedCell : fill);
          if (fixed) Bevel(painter, cell.adjusted(0, 0, -1, -1), true);
          painter.setPen(kGridLine);
          // These two lines fill the spare pixel to the right of and below the cell, so they do
          // not touch its face.
          painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
          painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        }
      break;
    }
    case ControlLook::Image: {
      const QImage& picture = Picture(static_cast<int>(&control - layout_.controls.data()));
      if (!picture.isNull()) {
        // Drawn at its natural size from the top-left corner; the clip cuts off what is larger
        // than the control.
        painter.drawImage(r.topLeft(), picture);
      } else {
        painter.setPen(QPen(kShadow, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
      }
      break;
    }
    case ControlLook::PageControl: {
      const int tabHeight = metrics.height() + 8;
      // The page starts below the row of tabs, which is one line of text and 8 pixels high.
      const QRect page(r.left(), r.top() + tabHeight, r.width(), r.height() - tabHeight);
      Box(painter, page, Qt::white, kTabLine);
      int x = r.left() + 2;
      for (int i = 0; i < static_cast<int>(control.tabs.size()) && x < r.right(); ++i) {
        const QString tab = Text(control.tabs[static_cast<std::size_t>(i)]);
        const int width = metrics.horizontalAdvance(tab) + 14;
        const bool active = i == control.activeTab;
        // The active tab starts 2 pixels higher than the others, is 2 wider at each side, and
        // reaches one row into the page. Its white fill thus covers the page's top line there, and
        // tab and page look joined.
        const QRect place = active ? QRect(x - 2, r.top(), width + 4, tabHeight + 1)
                                   : QRect(x, r.top() + 2, width, tabHeight - 2);
        painter.fillRect(place, active ? QColor(Qt::white) : kFixedCell);
        painter.setPen(kTabLine);
        painter.drawLine(place.topLeft(), place.topRight());
        painter.drawLine(place.topLeft(), place.bottomLeft());
        painter.drawLine(place.topRight(), place.bottomRight());
        painter.setPen(ink);
        painter.drawText(place, Qt::AlignCenter, tab);
        x += width;
      }
      break;
    }
    case ControlLook::TabSheet:
      painter.fillRect(r, fill);
      break;
    case ControlLook::ScrollBox:
      Box(painter, r, fill, kListLine);
      break;
    case ControlLook::Bevel: {
      // A box, a frame, one of its edges, or a spacer (nothing), in two lines of light and shade.
      const QColor first = control.lowered ? kShadow : QColor(Qt::white);
      const QColor second = control.lowered ? QColor(Qt::white) : kShadow;
      // One pixel smaller than the control at the right and bottom. The edges below keep both of
      // their lines inside the control.
      const QRect b = r.adjusted(0, 0, -1, -1);
      const auto edge = [&](QPoint from, QPoint to, QPoint offset) {
        painter.setPen(first);
        painter.drawLine(from, to);
        painter.setPen(second);
        painter.drawLine(from + offset, to + offset);
      };
      // The shape numbers as drawn here: 0 a box, 1 a frame, 2 to 5 the top, bottom, left and
      // right edge. Others draw nothing.
      switch (control.shape) {
        case 0: Bevel(painter, b, !control.lowered); break;
        case 1:
          Bevel(painter, b, !control.lowered);
          // The inner frame has the opposite relief to the outer one, so the pair looks like a
          // groove or a ridge rather than a raised or sunken area.
          Bevel(painter, b.adjusted(1, 1, -1, -1), control.lowered);
          break;
        case 2: edge(b.topLeft(), b.topRight(), QPoint(0, 1)); break;
        // Starts one row up, so that the second line, one row lower, ends on the last row of `b`.
        case 3: edge(b.bottomLeft() - QPoint(0, 1), b.bottomRight() - QPoint(0, 1), QPoint(0, 1)); break;
        case 4: edge(b.topLeft(), b.bottomLeft(), QPoint(1, 0)); break;
        case 5: edge(b.topRight() - QPoint(1, 0), b.bottomRight() - QPoint(1, 0), QPoint(1, 0)); break;
        default: break;
      }
      break;
    }
    case ControlLook::Shape: {
      painter.setRenderHint(QPainter::Antialiasing, control.shape != 0);
      painter.setPen(Colour(control.penColor));
      painter.setBrush(Colour(control.brushColor));
      const QRectF shape = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
      // Shape 1 is an ellipse and 2 a rectangle with corners rounded by a quarter of its shorter
      // side: 80 by 40 gives a radius of 10. Other numbers fall back to a plain rectangle.
      if (control.shape == 1)
        painter.drawEllipse(shape);
      else if (control.shape == 2)
        painter.drawRoundedRect(shape, std::min(r.width(), r.height()) / 4.0, std::min(r.width(), r.height()) / 4.0);
      else
        painter.drawRect(shape);
      painter.setRenderHint(QPainter::Antialiasing, false);
      break;
    }
    case ControlLook::Box: {
      // A class without a look of its own: its name and class in a box, as a designer shows a
      // component whose package it lacks; one that holds controls names itself in its corner,
      // where they leave it in view.
      const QColor face = Colour(control.color);
      // One third of the control's colour and two thirds white, so that dark text stays readable
      // on it. Even black becomes a light grey of (0 + 510) / 3 = 170.
      painter.fillRect(r, QColor((face.red() + 2 * 0xFF) / 3, (face.green() + 2 * 0xFF) / 3, (face.blue() + 2 * 0xFF) / 3));
      painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      const QRect inner = r.adjusted(3, 2, -3, -2);
      if (inner.width() < 8 || inner.height() < 6) break;  // too small for a letter
      // Kept to be put back below: Paint does not set the font again when the next control asks
      // for the same one. The early exit above is harmless, as the font is still unchanged there.
      const QFont kept = painter.font();
      const QFontMetrics& boxMetrics = smallMetrics_;
      painter.setFont(smallFont_);
      painter.setPen(QColor(0x30, 0x30, 0x30));
      const QString name = Text(control.name), className = Text(control.className);
      if (holdsControls_[static_cast<std::size_t>(&control - layout_.controls.data())]) {
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                         boxMetrics.elidedText(name + QStringLiteral(": ") + className, Qt::ElideRight, inner.width()));
      } else if (inner.height() >= 2 * boxMetrics.height()) {
        // Name and class are shortened separately, since each has a line of its own. With room for
        // one line, the name alone is shown.
        painter.drawText(inner, Qt::AlignCenter,
                         boxMetrics.elidedText(name, Qt::ElideRight, inner.width()) + QLatin1Char('\n') +
                             boxMetrics.elidedText(className, Qt::ElideRight, inner.width()));
      } else {
        painter.drawText(inner, Qt::AlignCenter, boxMetrics.elidedText(name, Qt::ElideRight, inner.width()));
      }
      painter.setFont(kept);
      break;
    }
  }
}

void FormPainter::PaintTray(QPainter& painter, const QRect& area) const {
  const QRect tray(0, trayTop_, picture_.width(), picture_.height() - trayTop_);
  if (!tray.intersects(area)) return;
  Box(painter, tray, kTrayFill, kTrayLine);
  painter.setPen(kQuiet);
  painter.setFont(SystemFont(11));
  painter.drawText(QRect(kTrayMargin, trayTop_, tray.width() - 2 * kTrayMargin, kTrayHeading),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Non-visual components"));
  // Only the rows the area meets.
  const int firstRow = std::max(0, (area.top() - trayTop_ - kTrayHeading) / kCellHeight);
  // Division rounds towards zero, so an area that ends in the heading still gives row 0; the clip
  // then hides whatever of that row is not wanted. An area from 120 pixels below the heading
  // starts at row 120 / 54 = 2.
  const int lastRow = (area.bottom() - trayTop_ - kTrayHeading) / kCellHeight;
  const QFont nameFont = SystemFont(11);
  const QFontMetrics nameMetrics(nameFont);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = 0; column < trayColumns_; ++column) {
      const std::size_t index = static_cast<std::size_t>(row * trayColumns_ + column);
      // Cells fill row by row, so the first index past the end means that no later cell is filled
      // either.
      if (index >= layout_.tray.size()) return;
      const TrayComponent& component = layout_.tray[index];
      const QRect cell(kTrayMargin + column * kCellWidth, trayTop_ + kTrayHeading + row * kCellHeight, kCellWidth,
                       kCellHeight);
      const QRect icon(cell.center().x() - kIcon / 2, cell.top() + 2, kIcon, kIcon);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QColor(0xA0, 0xA0, 0xA0));
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(QRectF(icon).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      painter.setRenderHint(QPainter::Antialiasing, false);
      TrayGlyph(painter, icon, component.className);
      // Set for each cell, because TrayGlyph may have switched to its bold font.
      painter.setFont(nameFont);
      painter.setPen(Qt::black);
      // Shortened in the middle, so that both the start of a name and a number at its end stay
      // readable.
      painter.drawText(QRect(cell.left() + 2, icon.bottom() + 3, cell.width() - 4, nameMetrics.height()), Qt::AlignCenter,
                       nameMetrics.elidedText(Text(component.name), Qt::ElideMiddle, cell.width() - 4));
    }
}

// The handles are centred on the outline and reach up to 3 pixels beyond `rect`. An area to be
// repainted after a change of selection must include that margin, or parts of old handles stay
// behind.
void FormPainter::PaintHandles(QPainter& painter, const QRect& rect) const {
  // The designer's selection: a line around the component and eight small squares on it.
  painter.setPen(kSelection);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  constexpr int kHandle = 6;
  const int xs[] = {rect.left(), rect.center().x(), rect.right()};
  const int ys[] = {rect.top(), rect.center().y(), rect.bottom()};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Three positions each way give nine points; leaving out the middle one makes eight.
      if (i == 1 && j == 1) continue;
      const QRect handle(xs[i] - kHandle / 2, ys[j] - kHandle / 2, kHandle, kHandle);
      painter.fillRect(handle, kSelection);
      Outline(painter, handle, Qt::white);
    }
}

// Gives the control under the point, 0 for the rest of the window including caption and frame, or
// the tray component whose cell holds the point. Anywhere else, such as the gap above the tray,
// the answer is -1.
int FormPainter::ComponentAt(QPoint point) const {
  if (QRect(QPoint(0, 0), window_).contains(point)) {
    // ControlAt works in the layout's coordinates, which start at the client area's corner.
    const QPoint at = point - client_;
    if (at.x() >= 0 && at.y() >= 0 && at.x() < layout_.clientWidth && at.y() < layout_.clientHeight)
      if (const int control = ControlAt(layout_, at.x(), at.y()); control >= 0)
        return layout_.controls[static_cast<std::size_t>(control)].component;
    return 0;
  }
  // Points left of or above the cells are turned away before the division, which would round a
  // small negative distance to column or row 0.
  if (layout_.tray.empty() || point.y() < trayTop_ + kTrayHeading || point.x() < kTrayMargin) return -1;
  const int column = (point.x() - kTrayMargin) / kCellWidth;
  const int row = (point.y() - trayTop_ - kTrayHeading) / kCellHeight;
  // Without this, a point to the right of the last column would count as a cell of the next row.
  if (column >= trayColumns_) return -1;
  // With four columns, a point 192 pixels right of the margin and 60 below the heading is in
  // column 2 of row 1, which is component 1 * 4 + 2 = 6 of the tray.
  const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(trayColumns_) + static_cast<std::size_t>(column);
  return index < layout_.tray.size() ? layout_.tray[index].component : -1;
}

// Gives "Button1: TButton" for a control, and likewise for the form or a tray component. The form
// is handled first, since the lookup tables hold just the controls and the tray. An unknown number
// gives an empty text.
QString FormPainter::Describe(int component) const {
  const auto named = [](const std::string& name, const std::string& className) {
    return Text(name) + QStringLiteral(": ") + Text(className);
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

// The rectangle that Paint marks as selected. It is empty for a negative or unknown number and for
// a control that is not shown, so no handles appear for those.
QRect FormPainter::ComponentRect(int component) const {
  if (component < 0) return {};
  if (component == 0) return QRect(QPoint(0, 0), window_);
  if (const auto control = controlOf_.find(component); control != controlOf_.end()) {
    const LayoutControl& c = layout_.controls[static_cast<std::size_t>(control->second)];
    return c.shown ? PictureRect(c.rect) : QRect();
  }
  if (const auto tray = trayOf_.find(component); tray != trayOf_.end()) {
    // The reverse of the sum in ComponentAt: in four columns, index 6 is row 1, column 2. No
    // division by zero can occur, as trayOf_ has entries just when the constructor has set at
    // least four columns.
    const int row = tray->second / trayColumns_, column = tray->second % trayColumns_;
    const QRect cell(kTrayMargin + column * kCellWidth, trayTop_ + kTrayHeading + row * kCellHeight, kCellWidth,
                     kCellHeight);
    // The icon with 2 pixels around it, 32 by 32 in all; the name below is left out, though
    // ComponentAt accepts a point there too.
    return QRect(cell.center().x() - kIcon / 2 - 2, cell.top(), kIcon + 4, kIcon + 4);
  }
  return {};
}

QImage FormPainter::Render() const {
  // A side longer than the painter's coordinates reach would take gigabytes and draw nothing
  // more: such a picture is not made.
  constexpr int kLongestSide = 16384;
  if (picture_.width() > kLongestSide || picture_.height() > kLongestSide) return QImage();
  // Four bytes a pixel, so the largest allowed picture of 16384 by 16384 takes one gibibyte.
  QImage image(picture_, QImage::Format_ARGB32_Premultiplied);
  // The image is null if its memory could not be had; callers get it back that way, as they do for
  // a picture that is too large.
  if (image.isNull()) return image;
  // A new QImage holds undefined bytes. What is not painted over, such as the gap between window
  // and tray, stays transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Paint(painter, QRect(QPoint(0, 0), picture_));
  // Ends painting before the image is handed over, as a painter must not outlive or still be
  // active on the image it draws to.
  painter.end();
  return image;
}

}  // namespace quarlin::app
