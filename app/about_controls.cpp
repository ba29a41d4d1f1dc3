/*
 * Implements a button that cuts its icons from a strip of equal cells, and a tree filled from
 * tab-indented lines. Both button setters rebuild the icon, so picture and cell count may come in
 * either order.
 */
#include "app/about_controls.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>

#include "app/list_box.h"

namespace quarlin::app {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TSpeedButton::LoadGlyph(QIODevice& stream) {
  QImageReader reader(&stream, "BMP");
  // A failed read leaves a null image, which UpdateIcon turns into an empty icon.
  glyph_ = reader.read();
  UpdateIcon();
}

void TSpeedButton::SetNumGlyphs(int count) {
  // GlyphCell divides by this, so it stays at least 1.
  numGlyphs_ = std::max(1, count);
  UpdateIcon();
}

QImage TSpeedButton::GlyphCell(int index) const {
  if (glyph_.isNull() || index < 0 || index >= numGlyphs_) return {};
  // Leftover columns are dropped: 33 pixels in 2 cells give 16 each.
  const int cellWidth = glyph_.width() / numGlyphs_;
  QImage cell = glyph_.copy(index * cellWidth, 0, cellWidth, glyph_.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = glyph_.pixel(0, glyph_.height() - 1);
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (cell.pixel(x, y) == transparent) cell.setPixel(x, y, qRgba(0, 0, 0, 0));
  return cell;
}

void TSpeedButton::UpdateIcon() {
  if (glyph_.isNull()) {
    setIcon(QIcon());
    return;
  }
  QIcon icon;
  const QPixmap normal = QPixmap::fromImage(GlyphCell(0));
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(normal, QIcon::Active);
  // With a single cell the disabled button shows the same picture, not a greyed one made by Qt.
  icon.addPixmap(numGlyphs_ >= 2 ? QPixmap::fromImage(GlyphCell(1)) : normal, QIcon::Disabled);
  setIconSize(normal.size());
  setIcon(icon);
}

TOutline::TOutline(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TOutline::AddLine(const QString& line) {
  qsizetype tabs = 0;
  while (tabs < line.size() && line[tabs] == QLatin1Char('\t')) ++tabs;
  // A line can only go one level deeper than the one before it.
  const std::size_t level = std::min(static_cast<std::size_t>(tabs), lastOnLevel_.size());
  const QStringList text{line.mid(tabs)};
  QTreeWidgetItem* item = level == 0 ? new QTreeWidgetItem(this, text) : new QTreeWidgetItem(lastOnLevel_[level - 1], text);
  // Forgets deeper levels, so a later line cannot land under an item of an earlier branch.
  lastOnLevel_.resize(level);
  lastOnLevel_.push_back(item);
}

void TOutline::SetItemHeight(int height) { setItemDelegate(new ItemHeightDelegate(height, this)); }

QString TOutline::FullPath(const QTreeWidgetItem* item) const {
  QStringList texts;
  // Climbs from the item to its top level; a null item gives an empty text.
  for (; item != nullptr; item = item->parent()) texts.prepend(item->text(0));
  return texts.join(separator_);
}

}  // namespace quarlin::app
