// The window takes its colours from the palette: under a light, a dark and a high-contrast
// palette, the text of both panes, of the captions and of the bottom strip stands out from its
// background as text must to read well.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QStyle>
#include <QTemporaryDir>
#include <QFile>
#include <map>

#include "app/main_window.h"
#include "app/readable_colours.h"
#include "scripted_dialogs.h"

namespace quarlin::app::testing {
namespace {

// The contrast of what is drawn in `area` of `shot`: its most common colour is the background,
// the colour furthest from it the text's.
double TextContrast(const QImage& shot, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) std::tie(background, most) = std::pair{colour, count};
  double contrast = 1.0;
  for (const auto& [colour, count] : counts)
    contrast = std::max(contrast, ContrastRatio(QColor(background), QColor(colour)));
  return contrast;
}

// An inherited form: the strip has a notice to show after a run.
const std::string kForm =
    "inherited Form1: TForm1\r\n  Caption = 'Colours'\r\n  object Memo1: TMemo\r\n    Left = 8\r\n  end\r\nend\r\n";

TEST(WindowColours, PanesCaptionsAndStripReadWellInAnyTheme) {
  const QPalette before = QApplication::palette();
  const std::pair<const char*, QPalette> themes[] = {
      {"light", QApplication::style()->standardPalette()},
      {"dark", DarkPalette()},
      {"high contrast", ThemePalette(Qt::black, Qt::white, Qt::black, QColor(0xFF, 0xFF, 0x00))},
  };
  QTemporaryDir dir;
  const QString form = dir.filePath(QStringLiteral("COLOURS.DFM"));
  {
    QFile file(form);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kForm.data(), static_cast<qint64>(kForm.size()));
  }
  for (const auto& [theme, palette] : themes) {
    QApplication::setPalette(palette);
    ScriptedDialogs dialogs;
    TfmMain window(&dialogs);
    window.setWindowState(Qt::WindowNoState);
    window.resize(900, 400);
    window.show();
    window.OpenFile(form.toStdString());
    window.MenuClick(window.Menu().ToProc1);
    QApplication::processEvents();
    ASSERT_TRUE(dialogs.errors.empty()) << theme;
    const QImage shot = window.grab().toImage();
    const auto area = [&](const char* name, bool firstRows) {
      const auto* widget = window.findChild<QWidget*>(QLatin1String(name));
      QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
      // A pane's text: its first lines, inside its frame.
      if (firstRows) rect = QRect(rect.topLeft() + QPoint(3, 3), QSize(rect.width() - 20, 5 * 14));
      return rect.intersected(shot.rect());
    };
    for (const char* pane : {"listDFM", "listPAS"})
      EXPECT_GE(TextContrast(shot, area(pane, true)), kReadableContrast) << theme << ": " << pane;
    for (const char* label : {"labDFM", "labPAS", "labNotices"}) {
      ASSERT_FALSE(window.findChild<QLabel*>(QLatin1String(label))->text().isEmpty()) << label;
      EXPECT_GE(TextContrast(shot, area(label, false)), kReadableContrast) << theme << ": " << label;
    }
  }
  QApplication::setPalette(before);
}

TEST(WindowColours, AnAccentKeepsItsColourWhereItReadsAndMovesTowardTheTextWhereItDoesNot) {
  const QColor maroon(0x80, 0x00, 0x00);
  EXPECT_EQ(Readable(maroon, Qt::white, Qt::black), maroon);
  const QColor onDark = Readable(maroon, QColor(0x2D, 0x2D, 0x30), QColor(0xE6, 0xE6, 0xE6));
  EXPECT_GE(ContrastRatio(onDark, QColor(0x2D, 0x2D, 0x30)), kReadableContrast);
  EXPECT_GT(onDark.red(), onDark.blue());  // still a red
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
}

}  // namespace
}  // namespace quarlin::app::testing
