// The picture of the form: filled by opening a form, tied both ways to the lines of the two
// panes, kept as it was by a load that fails; the painter's looks that a wrong turn would lose
// (a class without a look, the pictures of images); and the PNG of `quarlin-app --preview`.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <map>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/form_painter.h"
#include "app/form_view.h"
#include "preview/form_drawing.h"
#include "preview/form_svg.h"
#include "app/list_box.h"
#include "app/readable_colours.h"
#include "app_fixture.h"
#include "model/component_lines.h"
#include "preview/form_layout.h"

namespace quarlin::app::testing {
namespace {

const std::string kCorpusForm = std::string(QUARLIN_CORPUS) + "/q109_AlignDemo.dfm";

class FormViewTest : public AppTest {
 protected:
  FormView& View() { return window.Picture(); }
  void ShowPicture() {
    window.setWindowState(Qt::WindowNoState);
    window.resize(1200, 800);
    window.show();
    Click("FormView1");
    QApplication::processEvents();
  }
  // A control that a click at its centre finds, the topmost of the form's controls.
  const LayoutControl* ClickableControl() {
    const FormPainter painter(View().Layout());
    const auto& controls = View().Layout().controls;
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
      const QRect rect = painter.ComponentRect(control->component);
      if (control->shown && rect.width() > 4 && rect.height() > 4 && painter.ComponentAt(rect.center()) == control->component)
        return &*control;
    }
    return nullptr;
  }
  void ClickOn(int component) {
    QTest::mouseClick(View().Canvas(), Qt::LeftButton, Qt::NoModifier, View().CanvasPointOf(component));
  }
  // The rows selected in a pane, first to last.
  std::pair<int, int> SelectedRows(const char* pane) {
    QModelIndexList rows = Find<TListBox>(pane)->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {-1, -1};
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return {rows.front().row(), rows.back().row()};
  }
  void MoveCursor(const char* pane, int row) {
    auto* list = Find<TListBox>(pane);
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }
  // The form text's lines of the component, read from the window's own text.
  LineSpan FormLinesOf(int component) {
    const FormModel model(window.FormLines());
    return FormTextLinesOf(model, component);
  }
  // The component of that name in `model`, -1 for none.
  static int Named(const FormModel& model, std::string_view name) {
    for (int c = 0; c < static_cast<int>(model.Components().size()); ++c)
      if (model.Components()[static_cast<std::size_t>(c)].name == name) return c;
    return -1;
  }
  LineSpan BlockOf(int component) {
    const FormModel model(window.FormLines());
    return WithBlockIndex(model, window.PascalLines()).BlockOf(component);
  }
};

TEST_F(FormViewTest, OpeningAFormFillsThePictureAndCloseEmptiesIt) {
  ShowPicture();
  EXPECT_FALSE(View().HasForm());
  Open(kCorpusForm);
  ASSERT_TRUE(dialogs.errors.empty());
  ASSERT_TRUE(View().HasForm());
  EXPECT_EQ(View().Layout().name, "AlignForm");
  EXPECT_GT(View().Layout().controls.size(), 10u);
  EXPECT_EQ(Caption("labForm").toStdString(), "AlignForm: TAlignForm");
  // The picture is drawn: the canvas shows more than the desk's one colour.
  const QImage shown = View().Canvas()->grab().toImage();
  const QRgb desk = shown.pixel(2, 2);
  int drawn = 0;
  for (int y = 0; y < shown.height(); y += 4)
    for (int x = 0; x < shown.width(); x += 4) drawn += shown.pixel(x, y) != desk;
  EXPECT_GT(drawn, 1000);

  dialogs.answers = {Answer::Yes};
  Click("Close1");
  EXPECT_FALSE(View().HasForm());
  EXPECT_EQ(Caption("labForm").toStdString(), "Form");
}

// A page control of a class the layout does not know, found by the pages it holds: its tabs
// are drawn, the first page's controls are, a click on a tab shows that page and picks it, and
// the keyboard reaches the picture and moves between its controls and pages.
TEST_F(FormViewTest, APageControlOfAnUnknownClassShowsItsTabsAndPages) {
  ShowPicture();
  Open(Write("NOTEBOOK.DFM",
             "object Form1: TForm1\r\n  ClientWidth = 320\r\n  ClientHeight = 200\r\n"
             "  object Book: TFancyNotebook\r\n    Left = 0\r\n    Top = 0\r\n    Width = 320\r\n    Height = 200\r\n"
             "    object TFancyPage\r\n      Caption = 'Names'\r\n"
             "      object NameEdit: TEdit\r\n        Left = 8\r\n        Top = 8\r\n        Width = 120\r\n"
             "        Height = 21\r\n      end\r\n"
             "      object NameButton: TButton\r\n        Left = 160\r\n        Top = 8\r\n        Width = 75\r\n"
             "        Height = 25\r\n      end\r\n    end\r\n"
             "    object TFancyPage\r\n      Caption = 'Places'\r\n"
             "      object PlaceEdit: TEdit\r\n        Left = 8\r\n        Top = 40\r\n        Width = 120\r\n"
             "        Height = 21\r\n      end\r\n    end\r\n  end\r\nend\r\n"));
  ASSERT_TRUE(dialogs.errors.empty());
  const FormModel model(window.FormLines());
  const auto named = [&](std::string_view name) { return Named(model, name); };
  const FormLayout& layout = View().Layout();
  EXPECT_TRUE(layout.tray.empty());  // its pages are no components of the tray
  const auto book = std::find_if(layout.controls.begin(), layout.controls.end(),
                                 [](const LayoutControl& c) { return c.name == "Book"; });
  ASSERT_NE(book, layout.controls.end());
  EXPECT_EQ(book->look, ControlLook::PageControl);
  EXPECT_EQ(book->tabs, (std::vector<std::string>{"Names", "Places"}));
  EXPECT_TRUE(View().Draws(named("NameEdit")));
  EXPECT_TRUE(View().Draws(named("NameButton")));
  EXPECT_FALSE(View().Draws(named("PlaceEdit")));

  // A click on the second tab shows its page and picks it; the panes follow.
  const int control = static_cast<int>(book - layout.controls.begin());
  const LayoutRect tab = TabRects(*book)[1];
  const FormPainter painter(layout);
  const QPoint inPicture = painter.ClientOrigin() + QPoint(tab.left + tab.width / 2, tab.top + tab.height / 2);
  QTest::mouseClick(View().Canvas(), Qt::LeftButton, Qt::NoModifier, View().ToCanvas(inPicture));
  EXPECT_EQ(layout.controls[static_cast<std::size_t>(control)].activeTab, 1);
  EXPECT_TRUE(View().Draws(named("PlaceEdit")));
  EXPECT_FALSE(View().Draws(named("NameEdit")));
  const int secondPage = View().Highlighted();
  EXPECT_EQ(model.Components()[static_cast<std::size_t>(secondPage)].parent, named("Book"));
  EXPECT_EQ(SelectedRows("listDFM").first, FormLinesOf(secondPage).first);

  // Ctrl+Page Up shows the first page again; Home picks the form, and the arrows its controls.
  EXPECT_TRUE(View().hasFocus());
  QTest::keyClick(&View(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_TRUE(View().Draws(named("NameEdit")));
  QTest::keyClick(&View(), Qt::Key_Home);
  EXPECT_EQ(View().Highlighted(), 0);
  View().Highlight(named("NameEdit"));
  QTest::keyClick(&View(), Qt::Key_Right);
  EXPECT_EQ(View().Highlighted(), named("NameButton"));
  QTest::keyClick(&View(), Qt::Key_Left);
  EXPECT_EQ(View().Highlighted(), named("NameEdit"));
  EXPECT_EQ(SelectedRows("listDFM").first, FormLinesOf(named("NameEdit")).first);
}

// A form larger than a picture may be opens in the panes; the picture says why it shows none.
TEST_F(FormViewTest, AFormTooLargeToDrawSaysSoInThePicture) {
  ShowPicture();
  Open(Write("HUGE.DFM", "object Form1: TForm1\r\n  ClientWidth = 2147483647\r\n  ClientHeight = 100\r\nend\r\n"));
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_FALSE(View().HasForm());
  EXPECT_NE(View().Why().toStdString().find("ClientWidth is 2147483647"), std::string::npos) << View().Why().toStdString();
  EXPECT_GT(window.FormLines().Count(), 0);
}

// Under a dark theme the desk around the form is dark too, and the hint of an empty picture
// reads on it.
TEST_F(AppTest, ThePicturesDeskAndHintFollowTheTheme) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  FormView view;
  view.resize(300, 200);
  view.show();
  QApplication::processEvents();
  const QImage shot = view.Canvas()->grab().toImage();
  QApplication::setPalette(before);
  std::map<QRgb, int> counts;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
  const QRgb desk = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  EXPECT_LT(qGray(desk), 0x60);
  double contrast = 1;
  for (const auto& [colour, count] : counts) contrast = std::max(contrast, ContrastRatio(QColor(desk), QColor(colour)));
  EXPECT_GE(contrast, kReadableContrast);
}

// Tab reaches the picture from the panes.
TEST_F(FormViewTest, TabReachesThePicture) {
  ShowPicture();
  Open(kCorpusForm);
  Find<TListBox>("listPAS")->setFocus();
  for (int i = 0; i < 6 && !View().hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(View().hasFocus());
}

TEST_F(FormViewTest, AFormOpenedWhileThePictureIsHiddenShowsWhenItIsShown) {
  Open(kCorpusForm);
  EXPECT_FALSE(View().HasForm());
  ShowPicture();
  EXPECT_TRUE(View().HasForm());
  // Between the panes, overlapping neither, under the caption bar.
  const QRect left = Find("listDFM")->geometry(), right = Find("listPAS")->geometry(), view = View().geometry();
  EXPECT_LT(left.right(), view.left());
  EXPECT_LT(view.right(), right.left());
  EXPECT_EQ(view.top(), left.top());
  EXPECT_EQ(view.height(), left.height());
  EXPECT_GT(view.width(), left.width() / 2);
  // Hidden again, the panes share the width as before.
  Click("FormView1");
  EXPECT_FALSE(View().isVisibleTo(&window));
  EXPECT_FALSE(Item("FormView1")->isChecked());
  EXPECT_EQ(Find("listDFM")->width(), window.frameGeometry().width() / 2 - 4);
  EXPECT_EQ(Find("listPAS")->width(), window.frameGeometry().width() / 2 - 4);
}

TEST_F(FormViewTest, AClickOnAControlSelectsItsLinesAndAfterGenerationItsWithBlock) {
  ShowPicture();
  Open(kCorpusForm);
  const LayoutControl* control = ClickableControl();
  ASSERT_NE(control, nullptr);
  SCOPED_TRACE(control->name);
  const LineSpan lines = FormLinesOf(control->component);
  ClickOn(control->component);
  EXPECT_EQ(View().Highlighted(), control->component);
  EXPECT_EQ(SelectedRows("listDFM"), std::pair(lines.first, lines.last));
  EXPECT_EQ(window.FormLines().Get(lines.first).find("object " + control->name + ":") != std::string_view::npos, true);
  EXPECT_EQ(SelectedRows("listPAS"), std::pair(-1, -1));  // no code yet

  Click("ToProc1");
  const LineSpan block = BlockOf(control->component);
  ASSERT_FALSE(block.Empty());
  ClickOn(0);  // the form, then the control again
  ClickOn(control->component);
  EXPECT_EQ(SelectedRows("listPAS"), std::pair(block.first, block.last));
  EXPECT_EQ(window.PascalLines().Get(block.first), "  with " + control->name + " do begin");
  EXPECT_EQ(SelectedRows("listDFM"), std::pair(lines.first, lines.last));
}

TEST_F(FormViewTest, TheCursorInEitherPaneMarksItsComponent) {
  ShowPicture();
  Open(kCorpusForm);
  Click("ToProc1");
  const LayoutControl* control = ClickableControl();
  ASSERT_NE(control, nullptr);
  const LineSpan lines = FormLinesOf(control->component);
  const LineSpan block = BlockOf(control->component);
  ASSERT_GT(lines.last, lines.first);
  ASSERT_GT(block.last, block.first);

  // A property line of the component in the form text, then the form's own first line.
  MoveCursor("listDFM", lines.first + 1);
  EXPECT_EQ(View().Highlighted(), control->component);
  MoveCursor("listDFM", 0);
  EXPECT_EQ(View().Highlighted(), 0);
  // Inside its with-block in the code; the header comment, in no block, leaves the mark.
  MoveCursor("listPAS", block.last);
  EXPECT_EQ(View().Highlighted(), control->component);
  MoveCursor("listPAS", 0);
  EXPECT_EQ(View().Highlighted(), control->component);
}

// A menu's item and a control on a page not shown are not drawn: their lines mark the nearest
// parent the picture draws (the menu's icon, the page control).
TEST_F(FormViewTest, ALineOfAComponentNotDrawnMarksItsNearestDrawnParent) {
  ShowPicture();
  Open(Write("PAGES.DFM", "object Form1: TForm1\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n"
                          "  Menu = MainMenu1\r\n"
                          "  object Pages: TPageControl\r\n    Left = 0\r\n    Top = 0\r\n    Width = 300\r\n"
                          "    Height = 200\r\n    ActivePage = First\r\n"
                          "    object First: TTabSheet\r\n      Caption = 'First'\r\n    end\r\n"
                          "    object Second: TTabSheet\r\n      Caption = 'Second'\r\n"
                          "      object Hidden: TButton\r\n        Left = 8\r\n        Top = 8\r\n"
                          "        Width = 75\r\n        Height = 25\r\n      end\r\n    end\r\n  end\r\n"
                          "  object MainMenu1: TMainMenu\r\n    object File1: TMenuItem\r\n"
                          "      Caption = 'File'\r\n    end\r\n  end\r\nend\r\n"));
  ASSERT_TRUE(dialogs.errors.empty());
  const FormModel model(window.FormLines());
  const auto named = [&](std::string_view name) { return Named(model, name); };
  ASSERT_TRUE(View().Draws(named("MainMenu1")));
  ASSERT_FALSE(View().Draws(named("File1")));
  ASSERT_FALSE(View().Draws(named("Hidden")));
  MoveCursor("listDFM", FormLinesOf(named("File1")).first + 1);
  EXPECT_EQ(View().Highlighted(), named("MainMenu1"));
  MoveCursor("listDFM", FormLinesOf(named("Hidden")).first + 1);
  EXPECT_EQ(View().Highlighted(), named("Pages"));
}

TEST_F(FormViewTest, AFailedLoadLeavesThePictureAsItWas) {
  ShowPicture();
  Open(kCorpusForm);
  const LayoutControl* control = ClickableControl();
  ASSERT_NE(control, nullptr);
  ClickOn(control->component);
  const std::size_t controls = View().Layout().controls.size();

  Open(Write("BROKEN.DFM", "this is no form\r\n"));
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(View().Layout().name, "AlignForm");
  EXPECT_EQ(View().Layout().controls.size(), controls);
  EXPECT_EQ(View().Highlighted(), control->component);
  // Still tied to the form text shown.
  ClickOn(control->component);
  EXPECT_EQ(SelectedRows("listDFM").first, FormLinesOf(control->component).first);
}

// The share of the pixels in `rect` that are darker than `level`.
double DarkShare(const QImage& image, const QRect& rect, int level = 0x90) {
  int dark = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) dark += qGray(image.pixel(x, y)) < level;
  return static_cast<double>(dark) / (rect.width() * rect.height());
}

TEST(FormPainter, AClassWithoutALookIsABoxWithItsNameAndClass) {
  LineList text;
  text.Assign({"object Form1: TForm1", "  ClientWidth = 300", "  ClientHeight = 200", "  object Gauge7: TFancyGauge",
               "    Left = 20", "    Top = 30", "    Width = 160", "    Height = 80", "  end", "end"});
  const FormLayout layout = LayOutForm(text);
  ASSERT_EQ(layout.controls.size(), 1u);
  EXPECT_EQ(layout.controls[0].look, ControlLook::Box);
  const FormPainter painter(layout);
  const QImage image = painter.Render();
  const QRect box = painter.ComponentRect(layout.controls[0].component);
  ASSERT_EQ(box, QRect(painter.ClientOrigin() + QPoint(20, 30), QSize(160, 80)));
  // Its frame is drawn, and text in its middle; the form's face around it is plain.
  EXPECT_GT(DarkShare(image, QRect(box.left(), box.top(), box.width(), 1), 0xC0), 0.3);
  EXPECT_GT(DarkShare(image, box.adjusted(20, 20, -20, -20)), 0.02);
  EXPECT_EQ(DarkShare(image, QRect(box.right() + 10, box.top(), 40, 40)), 0.0);
  // A click inside it finds it; beside it, the form.
  EXPECT_EQ(painter.ComponentAt(box.center()), layout.controls[0].component);
  EXPECT_EQ(painter.ComponentAt(box.bottomRight() + QPoint(10, 10)), 0);
  // Its tip, and the form's.
  EXPECT_EQ(painter.Describe(layout.controls[0].component).toStdString(), "Gauge7: TFancyGauge");
  EXPECT_EQ(painter.Describe(0).toStdString(), "Form1: TForm1");
}

// A form with an image whose Picture.Data holds `bytes` of the graphic class `className`.
FormLayout ImageForm(const std::string& className, const QByteArray& bytes, const std::string& more = "") {
  QByteArray data;
  data.append(static_cast<char>(className.size()));
  data.append(className.c_str());
  data.append(bytes);
  std::vector<std::string> lines = {"object Form1: TForm1", "  ClientWidth = 100", "  ClientHeight = 60",
                                    "  object Image1: TImage", "    Left = 30", "    Top = 20", "    Width = 40",
                                    "    Height = 30"};
  if (!more.empty()) lines.push_back("    " + more);
  for (const std::string& line : {std::string("    Picture.Data = {"), "      " + data.toHex().toUpper().toStdString() + "}",
                                  std::string("  end"), std::string("end")})
    lines.push_back(line);
  LineList text;
  text.Assign(std::move(lines));
  return LayOutForm(text);
}

TEST(FormPainter, AnImageShowsItsPictureInEachFormat) {
  QImage red(12, 10, QImage::Format_RGB32);
  red.fill(QColor(0xE0, 0x10, 0x10));
  const std::pair<const char*, const char*> formats[] = {
      {"TPngImage", "PNG"}, {"TJPEGImage", "JPG"}, {"TIcon", "ICO"}, {"TBitmap", "BMP"}};
  for (const auto& [className, name] : formats) {
    SCOPED_TRACE(name);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, name));
    const FormLayout layout = ImageForm(className, bytes);
    ASSERT_EQ(layout.controls.size(), 1u);
    EXPECT_EQ(layout.controls[0].pictureWidth, 12);
    EXPECT_EQ(layout.controls[0].pictureHeight, 10);
    const FormPainter painter(layout);
    const QColor shown = painter.Render().pixelColor(painter.ClientOrigin() + QPoint(35, 25));
    EXPECT_NEAR(shown.red(), 0xE0, 12);
    EXPECT_NEAR(shown.green(), 0x10, 12);
    // Where the picture ends, the form shows.
    EXPECT_EQ(painter.Render().pixelColor(painter.ClientOrigin() + QPoint(35 + 12, 25)), QColor(0xF0, 0xF0, 0xF0));
  }
  // Stretched, it fills its box; centred, it lies in the middle of it.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  const auto redAt = [&](const FormLayout& layout, QPoint at) {
    const FormPainter painter(layout);
    const QColor shown = painter.Render().pixelColor(painter.ClientOrigin() + at);
    return shown.red() > 0xD0 && shown.green() < 0x40;
  };
  const FormLayout stretched = ImageForm("TPngImage", png, "Stretch = True");
  EXPECT_TRUE(redAt(stretched, QPoint(68, 48)));
  const FormLayout centred = ImageForm("TPngImage", png, "Center = True");
  EXPECT_FALSE(redAt(centred, QPoint(32, 22)));
  EXPECT_TRUE(redAt(centred, QPoint(50, 35)));
}

// A speed button's glyph is drawn from its Glyph.Data, clear where the bitmap has its lower left
// pixel's colour; the SVG embeds the same pixels as a PNG.
TEST(FormPainter, AButtonsGlyphIsDrawnFromItsData) {
  QImage bitmap(16, 16, QImage::Format_RGB32);
  bitmap.fill(QColor(0xFF, 0x00, 0xFF));
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) bitmap.setPixelColor(x, y, QColor(0xD0, 0x10, 0x10));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(bitmap.save(&buffer, "BMP"));
  QByteArray data;
  for (int i = 0; i < 4; ++i) data.append(static_cast<char>((bmp.size() >> (8 * i)) & 0xFF));
  data.append(bmp);
  LineList text;
  text.Assign({"object Form1: TForm1", "  ClientWidth = 100", "  ClientHeight = 60", "  object Go: TSpeedButton",
               "    Left = 30", "    Top = 15", "    Width = 40", "    Height = 30", "    Glyph.Data = {",
               "      " + data.toHex().toUpper().toStdString() + "}", "  end", "end"});
  const FormLayout layout = LayOutForm(text);
  ASSERT_EQ(layout.controls.size(), 1u);
  ASSERT_EQ(layout.controls[0].glyph.width, 16);
  const FormPainter painter(layout);
  const QImage image = painter.Render();
  // The glyph lies in the middle of the button: its red square there, the button's face around it.
  const QPoint centre = painter.ClientOrigin() + QPoint(50, 30);
  EXPECT_EQ(image.pixelColor(centre), QColor(0xD0, 0x10, 0x10));
  const QColor corner = image.pixelColor(centre - QPoint(7, 7));
  EXPECT_NE(corner, QColor(0xFF, 0x00, 0xFF));
  EXPECT_EQ(corner, QColor(0xE1, 0xE1, 0xE1));

  const std::string svg = FormSvg(layout, "glyph.dfm");
  const std::string mark = "href=\"data:image/png;base64,";
  const std::size_t at = svg.find(mark);
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = at + mark.size();
  QImage embedded;
  ASSERT_TRUE(embedded.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(svg.substr(start, svg.find('"', start) - start))), "PNG"));
  EXPECT_EQ(embedded.size(), QSize(16, 16));
  EXPECT_EQ(embedded.pixelColor(8, 8), QColor(0xD0, 0x10, 0x10));
  EXPECT_EQ(embedded.pixelColor(1, 1).alpha(), 0);
}

// The buttons of the caption bar that a dialog and a sizeable window show: the cells of a
// button's width at the right of the bar that hold ink.
TEST(FormPainter, ADialogStyleFormHasOneCloseButton) {
  const auto buttons = [](const std::string& border) {
    LineList text;
    text.Assign({"object Form1: TForm1", "  Caption = 'Box'", border, "  ClientWidth = 400", "  ClientHeight = 100", "end"});
    const FormLayout layout = LayOutForm(text);
    const FormPainter painter(layout);
    const QImage image = painter.Render();
    const int right = painter.WindowSize().width() - layout.borderWidth;
    int inked = 0;
    for (int cell = 0; cell < 4; ++cell)
      inked += DarkShare(image, QRect(right - (cell + 1) * 46, layout.borderWidth, 46, layout.captionHeight)) > 0;
    return inked;
  };
  EXPECT_EQ(buttons("  BorderStyle = bsDialog"), 1);
  EXPECT_EQ(buttons("  BorderStyle = bsSizeable"), 3);
  EXPECT_EQ(buttons("  BorderIcons = [biSystemMenu]"), 1);
}

// The rows of `rect` that hold dark pixels: the height of the ink drawn there.
int InkHeight(const QImage& image, const QRect& rect) {
  int top = -1, bottom = -1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qGray(image.pixel(x, y)) < 0x80) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

LayoutControl Control(int component, ControlLook look, LayoutRect rect, std::string text, LayoutFont font = {}) {
  LayoutControl control;
  control.component = component;
  control.name = "Control" + std::to_string(component);
  control.className = "TSomething";
  control.look = look;
  control.rect = control.visible = rect;
  control.text = std::move(text);
  control.font = font;
  return control;
}

// Each text in its control's font: a large bold caption is drawn large, also after a box in the
// same font, whose name and class are written in a small font of the painter's own.
TEST(FormPainter, TextsAreDrawnInTheirControlsFonts) {
  LayoutFont large;
  large.name = "Liberation Sans";
  large.height = 28;
  large.bold = true;
  LayoutFont small = large;
  small.height = 11;
  small.bold = false;
  FormLayout layout;
  layout.clientWidth = 400;
  layout.clientHeight = 200;
  layout.controls = {Control(1, ControlLook::Label, {10, 10, 180, 40}, "HHHH", large),
                     Control(2, ControlLook::Box, {200, 10, 180, 40}, "", large),
                     Control(3, ControlLook::Label, {10, 60, 180, 40}, "HHHH", large),
                     Control(4, ControlLook::Label, {10, 110, 180, 40}, "HHHH", small)};
  const FormPainter painter(layout);
  const QImage image = painter.Render();
  const auto ink = [&](int component) { return InkHeight(image, painter.ComponentRect(component)); };
  EXPECT_GE(ink(1), 18);
  EXPECT_EQ(ink(3), ink(1));
  EXPECT_LE(ink(4), 10);
  EXPECT_GT(ink(4), 4);
}

// Below the window, in rows as wide as it: a click on an icon finds its component, one beside
// the last icon finds none.
TEST(FormPainter, TrayIconsLieBelowTheWindowInRows) {
  FormLayout layout;
  layout.clientWidth = 300;
  layout.clientHeight = 100;
  for (int i = 0; i < 9; ++i) layout.tray.push_back({10 + i, "Timer" + std::to_string(i), "TTimer", 0, 0, false});
  const FormPainter painter(layout);
  EXPECT_GT(painter.PictureSize().height(), painter.WindowSize().height());
  int rows = 0, lastTop = -1;
  for (const TrayComponent& icon : layout.tray) {
    const QRect rect = painter.ComponentRect(icon.component);
    ASSERT_FALSE(rect.isEmpty()) << icon.name;
    EXPECT_GT(rect.top(), painter.WindowSize().height());
    EXPECT_LE(rect.right(), painter.PictureSize().width());
    EXPECT_EQ(painter.ComponentAt(rect.center()), icon.component) << icon.name;
    if (rect.top() != lastTop) ++rows, lastTop = rect.top();
  }
  EXPECT_GT(rows, 1);
  const QRect last = painter.ComponentRect(18);
  EXPECT_EQ(painter.ComponentAt(QPoint(last.right() + 60, last.center().y())), -1);
}

// The program run offscreen: without a display it sets the platform itself.
struct Outcome {
  int code;
  std::string err;
};
Outcome Preview(const QStringList& arguments) {
  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QLatin1String(name));
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(QUARLIN_APP), QStringList{QStringLiteral("--preview")} + arguments);
  EXPECT_TRUE(app.waitForFinished(60000));
  return {app.exitCode(), app.readAllStandardError().toStdString()};
}

TEST_F(AppTest, PreviewWritesAPngOfTheFormsSizeOrSaysWhyNot) {
  const std::string form = Write("SMALL.DFM", "object Form1: TForm1\r\n  Caption = 'Small'\r\n  ClientWidth = 300\r\n"
                                              "  ClientHeight = 200\r\n  object Button1: TButton\r\n    Left = 8\r\n"
                                              "    Top = 8\r\n    Width = 75\r\n    Height = 25\r\n  end\r\nend\r\n");
  const std::string png = Path("small.png");
  const Outcome run = Preview({QString::fromStdString(form), QStringLiteral("-o"), QString::fromStdString(png)});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
  const FormLayout layout = LayOutFormFile(Read(form));
  EXPECT_EQ(image.size(), QSize(300 + 2 * layout.borderWidth, 200 + layout.captionHeight + 2 * layout.borderWidth));

  // Missing, no form, and a form too large to draw (which would take gigabytes).
  const std::string missing = Path("MISSING.DFM"), broken = Write("BROKEN.DFM", "no form at all\r\n");
  const std::string huge = Write("HUGE.DFM", "object Form1: TForm1\r\n  ClientWidth = 40000\r\n  ClientHeight = 30000\r\nend\r\n");
  for (const std::string& input : {missing, broken, huge}) {
    const std::string out = Path("never.png");
    const Outcome failed = Preview({QString::fromStdString(input), QStringLiteral("-o"), QString::fromStdString(out)});
    EXPECT_EQ(failed.code, 1) << input;
    EXPECT_NE(failed.err.find(input), std::string::npos) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
  }
}

// `quarlin preview FORM -o TARGET` with the PNG painted by the app beside the program: a PNG is
// written as any result the user names is, never through a device, a FIFO or a file it may not
// replace.
TEST_F(AppTest, APngIsWrittenAsAnyResultIsWhateverStandsAtItsPlace) {
  const std::string form = Write("F.dfm", "object F: TF\r\n  ClientWidth = 60\r\n  ClientHeight = 40\r\nend\r\n");
  const auto run = [&](const std::string& target) {
    QProcess quarlin;
    quarlin.start(QStringLiteral(QUARLIN_EXECUTABLE), {QStringLiteral("preview"), QString::fromStdString(form),
                                                        QStringLiteral("-o"), QString::fromStdString(target)});
    EXPECT_TRUE(quarlin.waitForFinished(60000));
    return Outcome{quarlin.exitCode(), quarlin.readAllStandardError().toStdString()};
  };
  const auto kind = [](const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & (S_IFMT | 07777) : 0u;
  };
  const std::string kPngStart = "\x89PNG\r\n";

  // A FIFO is written into and stays one.
  const std::string fifo = Path("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = Read(fifo); });
  Outcome toFifo = run(fifo);
  reader.join();
  EXPECT_EQ(toFifo.code, 0) << toFifo.err;
  EXPECT_EQ(piped.substr(0, kPngStart.size()), kPngStart);
  EXPECT_TRUE(S_ISFIFO(kind(fifo)));

  // A device node of the test's own (the null device, where the test may make one) and a link
  // to one take the bytes as they are and stay what they were.
  const std::string device = Path("null.png"), link = Path("link.png");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    ASSERT_EQ(::symlink(device.c_str(), link.c_str()), 0);
    for (const std::string& target : {device, link}) {
      const Outcome toDevice = run(target);
      EXPECT_EQ(toDevice.code, 0) << target << ": " << toDevice.err;
      EXPECT_TRUE(S_ISCHR(kind(device))) << target;
    }
    EXPECT_TRUE(S_ISLNK(kind(link)));
  }

  // A write-protected file is refused and kept; another file is replaced, keeping its mode.
  const std::string kept = Write("kept.png", "mine");
  ::chmod(kept.c_str(), 0444);
  const Outcome refused = run(kept);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "quarlin: Cannot create file " + kept + ": the file is write-protected\n");
  EXPECT_EQ(Read(kept), "mine");
  EXPECT_EQ(kind(kept), S_IFREG | 0444u);
  const std::string replaced = Write("replaced.png", "old");
  ::chmod(replaced.c_str(), 0640);
  const Outcome written = run(replaced);
  EXPECT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(Read(replaced).substr(0, kPngStart.size()), kPngStart);
  EXPECT_EQ(kind(replaced), S_IFREG | 0640u);

  // The same path checks as convert -o: not over the form itself.
  const Outcome itself = run(form);
  EXPECT_EQ(itself.code, 2);
  EXPECT_NE(itself.err.find("would replace the file itself"), std::string::npos) << itself.err;
}

}  // namespace
}  // namespace quarlin::app::testing
