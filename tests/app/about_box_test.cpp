// The About box: built afresh at each showing, gone once closed, its bulbs drawn from bytes.
#include "app/about_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <cstring>

#include "app/about_controls.h"
#include "app/bulb_bitmaps.h"
#include "scripted_dialogs.h"

namespace quarlin::app::testing {
namespace {

using ::testing::ElementsAre;

// A snapshot by value, since the box is gone by the time the test compares two showings. The
// defaulted comparison covers the geometry too, so a second showing at another place counts as a
// difference.
struct Seen {
  QString title;
  QRect geometry;
  std::vector<std::string> controls;  // names in creation order
  std::vector<std::string> listLines;
  std::vector<std::pair<std::string, std::vector<std::string>>> outline;  // headings and children
  bool operator==(const Seen&) const = default;
};

// Copies out what the box shows while it still exists. A list or outline that is not found leaves
// its vector empty, so the caller's expectations fail instead of a null pointer being followed.
Seen Look(QDialog& box) {
  Seen seen{box.windowTitle(), box.geometry(), {}, {}, {}};
  // Direct children only, in the order Qt keeps them: the order they were added, unless one is
  // raised or lowered later. Children that are no widgets are passed over.
  for (const QObject* child : box.children())
    if (child->isWidgetType()) seen.controls.push_back(child->objectName().toStdString());
  auto* list = box.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  for (int row = 0; list != nullptr && row < list->count(); ++row) seen.listLines.push_back(list->item(row)->text().toStdString());
  auto* outline = box.findChild<QTreeWidget*>(QStringLiteral("Outline1"));
  for (int top = 0; outline != nullptr && top < outline->topLevelItemCount(); ++top) {
    const QTreeWidgetItem* heading = outline->topLevelItem(top);
    std::vector<std::string> children;
    for (int i = 0; i < heading->childCount(); ++i) {
      // Seen holds two levels only, so a deeper item would go unnoticed in the comparison; it is
      // reported here.
      EXPECT_EQ(heading->child(i)->childCount(), 0);
      children.push_back(heading->child(i)->text(0).toStdString());
    }
    seen.outline.emplace_back(heading->text(0).toStdString(), children);
  }
  return seen;
}

TEST(AboutBox, ShowsTheSameFreshWindowEachTimeAndLeavesNothingBehind) {
  ScriptedDialogs dialogs;
  std::vector<Seen> seen;
  std::vector<QPointer<QDialog>> boxes;
  dialogs.onModal = [&](QDialog& box) {
    seen.push_back(Look(box));
    // A QPointer turns null when its object is destroyed, so it can still be asked after the box
    // is gone.
    boxes.emplace_back(&box);
  };
  const auto windowsBefore = QApplication::topLevelWidgets().size();

  ShowAbout(dialogs);
  ShowAbout(dialogs);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  for (const auto& box : boxes) EXPECT_TRUE(box.isNull());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);

  const Seen& box = seen[0];
  EXPECT_TRUE(box.title.contains(QStringLiteral("Quarlin")));
  // The title fits its bar beside an icon and three buttons, in a bold title font.
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  // 351 - 4 * 26 leaves 247 pixels for the title.
  EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(box.title), 351 - 4 * 26) << box.title.toStdString();

  EXPECT_EQ(box.geometry.size(), QSize(351, 191));
  // Both sides are odd, so the box has a true middle pixel, 175 right of and 95 below its top left
  // one, and the centres can be compared exactly.
  EXPECT_EQ(box.geometry.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
  // The order counts: SpeedButton1 is created first although it stands to the right of
  // SpeedButton2.
  EXPECT_THAT(box.controls, ElementsAre("SpeedButton1", "SpeedButton2", "Label1", "Outline1", "ListBox1"));
  EXPECT_THAT(box.listLines, ElementsAre("This Form is created", "completely on the fly.", "There is NO DFM file.",
                                         "Even these lines were", "parsed automatically", "by this program."));
  ASSERT_EQ(box.outline.size(), 2u);
  EXPECT_EQ(box.outline[0].second.size(), 2u);
  EXPECT_EQ(box.outline[0].second[0], "Delphi Quarlin");
  EXPECT_EQ(box.outline[1].second.size(), 3u);
}

TEST(AboutBox, ControlsStandWhereTheyBelong) {
  ScriptedDialogs dialogs;
  dialogs.onModal = [](QDialog& box) {
    // Left, top, width and height within the box. SpeedButton2 covers columns 2 to 26, so the two
    // buttons share column 26.
    const std::pair<const char*, QRect> bounds[] = {
        {"SpeedButton1", {26, 8, 25, 25}}, {"SpeedButton2", {2, 8, 25, 25}},
        {"Outline1", {144, 37, 197, 124}}, {"ListBox1", {2, 36, 137, 125}}};
    for (const auto& [name, rect] : bounds)
      EXPECT_EQ(box.findChild<QWidget*>(QLatin1String(name))->geometry(), rect) << name;
    const auto* label = box.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label->pos(), QPoint(55, 13));
    EXPECT_TRUE(label->font().bold() && label->font().italic());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    // Tab order: the outline first, then the list; the buttons take no focus.
    const auto* list = box.findChild<QWidget*>(QStringLiteral("ListBox1"));
    // The focus chain also holds widgets that take no focus. The loop steps over those and stops
    // at the list or at another widget that takes focus, which then fails the comparison.
    QWidget* next = box.findChild<QWidget*>(QStringLiteral("Outline1"))->nextInFocusChain();
    while (next != list && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, list);
    EXPECT_EQ(box.findChild<QWidget*>(QStringLiteral("SpeedButton1"))->focusPolicy(), Qt::NoFocus);
  };
  ShowAbout(dialogs);
  // The expectations above run only inside the callback; without this line a box never shown would
  // pass.
  EXPECT_EQ(dialogs.modalWindows, 1);
}

TEST(AboutBox, BulbsAreCompleteBitmapFiles) {
  for (const auto* bytes : {&kLitBulb, &kUnlitBulb}) {
    // Reads up to four bytes into a zeroed value, so a two-byte field leaves the upper half zero.
    // The copy also serves offsets that are not aligned, such as 10. The bytes 78 01 00 00 give
    // 0x178, which is 376.
    const auto field = [&](std::size_t offset, std::size_t size) {
      std::uint32_t value = 0;
      std::memcpy(&value, bytes->data() + offset, size);  // little-endian, as the file is
      return value;
    };
    // 118 bytes before the pixels, 16 rows of 32 pixels at half a byte each (256 bytes), and two
    // zero bytes at the end: 118 + 256 + 2 = 376.
    EXPECT_EQ(bytes->size(), 376u);
    EXPECT_EQ((*bytes)[0], 'B');
    EXPECT_EQ((*bytes)[1], 'M');
    EXPECT_EQ(field(2, 4), 376u);   // file size
    // 14 bytes of file header, 40 of info header and 16 palette entries of 4 bytes.
    EXPECT_EQ(field(10, 4), 118u);  // pixel data offset
    EXPECT_EQ(field(18, 4), 32u);   // width
    EXPECT_EQ(field(22, 4), 16u);   // height
    EXPECT_EQ(field(28, 2), 4u);    // bits per pixel
    EXPECT_EQ((*bytes)[374], 0);
    EXPECT_EQ((*bytes)[375], 0);
  }
  EXPECT_NE(kLitBulb, kUnlitBulb);
}

TEST(AboutBox, ButtonsShowTheLeftCellWhileEnabledAndTheRightOneWhileDisabled) {
  ScriptedDialogs dialogs;
  dialogs.onModal = [](QDialog& box) {
    for (const char* name : {"SpeedButton1", "SpeedButton2"}) {
      auto* button = box.findChild<TSpeedButton*>(QLatin1String(name));
      // In a lambda a failed ASSERT leaves only the lambda, so the test goes on after ShowAbout.
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->Glyph().size(), QSize(32, 16)) << name;
      EXPECT_EQ(button->NumGlyphs(), 2) << name;
      const QImage left = button->GlyphCell(0), right = button->GlyphCell(1);
      EXPECT_NE(left, right) << name;
      // QImage's comparison takes the format into account, hence the conversion. The size asked
      // for is that of one cell, half of the 32 pixel wide glyph.
      const auto shown = [&](QIcon::Mode mode) {
        return button->icon().pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
      };
      EXPECT_EQ(shown(QIcon::Normal), left) << name;
      EXPECT_EQ(shown(QIcon::Disabled), right) << name;
      // Olive, the corners' colour, is transparent.
      EXPECT_EQ(button->Glyph().pixelColor(0, 15), QColor(0x80, 0x80, 0x00)) << name;
      // The glyph keeps the olive pixel at its lower left; in the cell cut from it the same pixel
      // has alpha 0.
      EXPECT_EQ(qAlpha(left.pixel(0, 15)), 0) << name;
    }
  };
  ShowAbout(dialogs);
}

TEST(Outline, TabsMakeChildrenOfTheLineAbove) {
  TOutline outline(nullptr);
  // The number of leading tabs is the level: A1x goes below A1, A2 returns to level 1 as A's
  // second child, and B starts a new top item.
  for (const char* line : {"A", "\tA1", "\t\tA1x", "\tA2", "B", "\t\t\tdeep"}) outline.AddLine(QString::fromLatin1(line));
  ASSERT_EQ(outline.topLevelItemCount(), 2);
  const QTreeWidgetItem* a = outline.topLevelItem(0);
  EXPECT_EQ(a->childCount(), 2);
  EXPECT_EQ(outline.FullPath(a->child(0)->child(0)), "A\\A1\\A1x");
  // A line cannot skip levels: it goes one below the line before it.
  EXPECT_EQ(outline.FullPath(outline.topLevelItem(1)->child(0)), "B\\deep");
}

}  // namespace
}  // namespace quarlin::app::testing
