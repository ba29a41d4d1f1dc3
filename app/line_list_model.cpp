/*
 * Serves a line store to Qt's views, decoding a line when a view asks for it or the longest is
 * sought. The row count is the one last announced but the texts are read live, so Refresh() must
 * follow a change of store or code page. The store is not owned and must outlive the model.
 */
#include "app/line_list_model.h"

#include <QStringDecoder>

#include "readers/shown_text.h"

namespace quarlin::app {

LineListModel::LineListModel(const LineList& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(&lines), rows_(lines.Count()) {}

// A list's rows have no children, hence 0 under a valid parent.
int LineListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant LineListModel::data(const QModelIndex& index, int role) const {
  // The store may have changed since the last refresh: read only what is there now.
  if (!index.isValid() || index.row() >= lines_->Count()) return {};
  if (role != Qt::DisplayRole) return {};
  return Shown(lines_->Get(index.row()));
}

void LineListModel::Refresh() {
  const int rows = lines_->Count();
  if (rows == rows_) {
    if (rows > 0) emit dataChanged(index(0), index(rows - 1), {Qt::DisplayRole});
    return;
  }
  // The count changes inside the reset, so views never see it move unannounced.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

void LineListModel::FindLongestLine() {
  longest_.clear();
  // A line of n bytes shows at most n characters.
  lines_->ForEach([this](std::string_view line) {
    if (line.size() <= static_cast<std::size_t>(longest_.size())) return;
    if (QString text = Shown(line); text.size() > longest_.size()) longest_ = std::move(text);
  });
}

QString LineListModel::Shown(std::string_view line) const {
  if (page_ == nullptr || ShownAsItIs(line, *page_)) return LineText(line);
  return LineText(ShownText(line, *page_));
}

QString LineListModel::LineText(std::string_view line) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
  // One bad sequence turns the whole line to Latin-1: a byte E9 before a space then shows as é.
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace quarlin::app
