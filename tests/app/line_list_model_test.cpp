// The list model over a line store: it follows the store only when refreshed.
#include "app/line_list_model.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>

namespace quarlin::app::testing {
namespace {

TEST(LineListModel, ShowsTheStoreAsOfItsLastRefreshAndNeverReadsPastIt) {
  LineList lines;
  lines.Assign({"a", "b", "c"});
  LineListModel model(lines);
  lines.Delete(2);
  lines.Delete(1);
  lines.Add("x");
  // Until the refresh the model still has three rows; those past the store read as nothing.
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(1, 0).data().toString(), "x");
  EXPECT_FALSE(model.index(2, 0).data().isValid());

  model.Refresh();
  EXPECT_EQ(model.rowCount(), 2);
}

TEST(LineListModel, RefreshKeepsTheSelectionWhileTheCountStays) {
  LineList lines;
  lines.Assign({"a", "b"});
  LineListModel model(lines);
  QItemSelectionModel selection(&model);
  selection.select(model.index(1, 0), QItemSelectionModel::Select);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

  lines.Put(1, "B");
  model.Refresh();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_TRUE(selection.isSelected(model.index(1, 0)));
  EXPECT_EQ(model.index(1, 0).data().toString(), "B");

  lines.Add("c");
  model.Refresh();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 3);
}

// The longest line in the characters the pane shows, not in the bytes the store holds.
TEST(LineListModel, TheLongestLineIsTheOneOfTheMostCharacters) {
  struct Case {
    std::vector<std::string> lines;
    QString longest;
  };
  const Case cases[] = {
      {{}, QString()},
      {{"ab", "\xC3\xBC\xC3\xBC\xC3\xBC", "abcd", "x"}, QStringLiteral("abcd")},  // "üüü": 6 bytes, 3 characters
      {{"abc", "\xFC\xFC\xFC\xFC"}, QString::fromUtf8("üüüü")},                   // Latin-1: a character a byte
      {{"same", "size"}, QStringLiteral("same")},
  };
  for (const Case& c : cases) {
    LineList lines;
    lines.Assign(c.lines);
    LineListModel model(lines);
    model.FindLongestLine();
    EXPECT_EQ(model.LongestLine(), c.longest) << ::testing::PrintToString(c.lines);
  }
}

TEST(LineListModel, LinesAreUtf8OrElseLatin1) {
  EXPECT_EQ(LineListModel::LineText("Caption = 'Gr\xC3\xBC\xC3\x9F'"), QString::fromUtf8("Caption = 'Grüß'"));
  EXPECT_EQ(LineListModel::LineText("Caption = 'Gr\xFC\xDF'"), QString::fromUtf8("Caption = 'Grüß'"));
}

}  // namespace
}  // namespace quarlin::app::testing
