// List boxes as the windows use them: fixed item heights, and a pane over a line store that
// copies its selected lines.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace quarlin::app {

// Gives every item the same height, whatever its font asks for.
class ItemHeightDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ItemHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  int ItemHeight() const { return height_; }

 private:
  int height_;
};

// A pane of text lines. Ctrl+C copies the selected lines, in their order, one per line.
class TListBox : public QListView {
  Q_OBJECT
 public:
  TListBox(const QString& name, int itemHeight, QAbstractItemView::SelectionMode selection, QWidget* parent);

  int ItemHeight() const { return delegate_->ItemHeight(); }
  // The selected lines joined by newlines; empty when none is selected.
  QString SelectedText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ItemHeightDelegate* delegate_;
};

}  // namespace quarlin::app
