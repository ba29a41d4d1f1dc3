#include "app/list_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

namespace quarlin::app {

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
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
