// List boxes as the windows use them: fixed item heights, and a pane over a line store that
// copies its selected lines.
#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace quarlin::app {

// Gives every item the same height, whatever its font asks for, and once it is set the same
// width.
class ItemHeightDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ItemHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  int ItemHeight() const { return height_; }
  // Every item's width from now on; below 0, each item's own.
  void SetItemWidth(int width) { width_ = width; }
  int ItemWidth() const { return width_; }

 private:
  int height_;
  int width_ = -1;
};

// A pane of text lines. Ctrl+C copies the selected lines, in their order, one per line.
class TListBox : public QListView {
  Q_OBJECT
 public:
  TListBox(const QString& name, int itemHeight, QAbstractItemView::SelectionMode selection, QWidget* parent);

  int ItemHeight() const { return delegate_->ItemHeight(); }
  // The selected lines joined by newlines; empty when none is selected.
  QString SelectedText() const;
  // Makes every line as wide as `longest`, the longest the pane shows, so that the pane scrolls
  // sideways to the end of it. Only that line is measured: the view takes all items to be as
  // large as one, so a pane of a million lines lays out as fast as one of ten.
  void FitWidthTo(const QString& longest);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ItemHeightDelegate* delegate_;
};

}  // namespace quarlin::app
