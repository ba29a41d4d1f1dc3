// The two controls of the About box that Qt has no exact match for: a speed button whose
// picture holds several glyph cells, and an outline of tab-indented text lines.
#pragma once

#include <QIODevice>
#include <QImage>
#include <QToolButton>
#include <QTreeWidget>
#include <vector>

namespace quarlin::app {

// A flat button with a picture. The picture may hold several glyph cells side by side: the
// first is shown while the button is enabled, the second while it is disabled. Its
// bottom-left colour is transparent.
class TSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TSpeedButton(QWidget* parent);

  // Reads the picture, a bitmap file, from `stream`.
  void LoadGlyph(QIODevice& stream);
  void SetNumGlyphs(int count);

  const QImage& Glyph() const { return glyph_; }
  int NumGlyphs() const { return numGlyphs_; }
  // Glyph cell `index`, with the transparent colour cleared.
  QImage GlyphCell(int index) const;

 private:
  void UpdateIcon();
  QImage glyph_;
  int numGlyphs_ = 1;
};

// A collapsible tree built from text lines: each leading tab puts a line one level below the
// last line before it that is one level up.
class TOutline : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TOutline(QWidget* parent);

  void AddLine(const QString& line);
  void SetItemHeight(int height);
  // Joins the texts from the top level down to an item in FullPath.
  void SetItemSeparator(const QString& separator) { separator_ = separator; }
  QString FullPath(const QTreeWidgetItem* item) const;

 private:
  // The last item added on each level.
  std::vector<QTreeWidgetItem*> lastOnLevel_;
  QString separator_ = QStringLiteral("\\");
};

}  // namespace quarlin::app
