#include "app/list_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

namespace quarlin::app {

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (width_ >= 0) return {width_, height_};
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(height_);
  return size;
}

TListBox::TListBox(const QString& name, int itemHeight, QAbstractItemView::SelectionMode selection, QWidget* parent)
    : QListView(parent), delegate_(new ItemHeightDelegate(itemHeight, this)) {
  setObjectName(name);
  setItemDelegate(delegate_);
  setSelectionMode(selection);
  // All items are as high as the first: the view then never measures millions of lines.
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TListBox::FitWidthTo(const QString& longest) {
  // The item's text as the style lays it out: the text between a margin on either side.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const QFontMetrics metrics(font());
  int width = metrics.horizontalAdvance(longest);
  // In a font whose letters differ in width, the line of the most characters may not be the
  // widest: allow each of them a wide letter's room.
  if (!QFontInfo(font()).fixedPitch())
    width = std::max(width, static_cast<int>(longest.size()) * metrics.horizontalAdvance(QLatin1Char('W')));
  width += 2 * margin;
  if (width == delegate_->ItemWidth()) return;
  delegate_->SetItemWidth(width);
  scheduleDelayedItemsLayout();
}

QString TListBox::SelectedText() const {
  if (selectionModel() == nullptr) return {};
  QModelIndexList rows = selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  lines.reserve(rows.size());
  for (const QModelIndex& row : rows) lines.append(row.data().toString());
  return lines.join(QLatin1Char('\n'));
}

void TListBox::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    if (const QString text = SelectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace quarlin::app
