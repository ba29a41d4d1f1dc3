// A pane's line store as a Qt list model. The generator changes a store up to millions of
// times in one command, so the model does not follow each change: it keeps the row count it
// last announced and is refreshed at the points where the window shows the store again.
#pragma once

#include <QAbstractListModel>

#include "support/line_list.h"

namespace quarlin {
struct CodePage;
}

namespace quarlin::app {

class LineListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit LineListModel(const LineList& lines, QObject* parent = nullptr);

  // Shows `lines` from the next refresh on.
  void Show(const LineList& lines) { lines_ = &lines; }
  // The code page the lines' 8-bit strings are in, whose characters they show (shown_text.h);
  // nullptr for lines to show as they are (UTF-8, or Latin-1 where they are not).
  void SetCodePage(const CodePage* page) { page_ = page; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Announces the store as it stands now. With the same number of lines the views keep their
  // selection and only repaint; otherwise they start afresh.
  void Refresh();

  // The text a line shows: its characters in the code page set, else UTF-8 when it is valid
  // UTF-8, otherwise Latin-1.
  QString Shown(std::string_view line) const;
  static QString LineText(std::string_view line);

  // Finds the line of the store that shows the most characters, which the pane's width follows.
  // Linear in the store: it reads each line's size, and decodes only a line longer in bytes than
  // the longest found so far has characters. The window calls it once a command has ended,
  // not at every refresh.
  void FindLongestLine();
  // The text of the line found last; empty for an empty store.
  const QString& LongestLine() const { return longest_; }

 private:
  const LineList* lines_;
  const CodePage* page_ = nullptr;
  int rows_ = 0;
  QString longest_;
};

}  // namespace quarlin::app
