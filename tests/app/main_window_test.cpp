// The main window: its start state, the commands of its menu, and how it reports errors.
#include "app/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QUrl>
#include <csignal>
#include <map>
#include <optional>
#include <set>

#include "app/form_view.h"
#include "app/list_box.h"
#include "app/notice_strip.h"
#include "app_fixture.h"
#include "generator/pas_file.h"
#include "modal_user.h"

namespace quarlin::app::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::ElementsAreArray;
using ::testing::Not;

// A form with something for every option: a TextHeight line, a string list, an event.
const std::string kForm =
    "object Form1: TForm1\r\n"
    "  Caption = 'Form1'\r\n"
    "  TextHeight = 13\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'First')\r\n"
    "  end\r\n"
    "  object Button1: TButton\r\n"
    "    OnClick = Button1Click\r\n"
    "  end\r\n"
    "end\r\n";

// Checked() reports the marks of exactly these items. The code page items carry marks too but are
// left out, so the option tests do not see them. Once a form is open, every name here is also
// expected in Chosen().
const char* const kOptionItems[] = {"IncludeStr",  "UnIncludeStr",  "AlwaysPromptStr", "IncludeBlob", "UnIncludeBlob",
                                    "AlwaysPromptBlob", "Comment1", "IncludeTH", "UnIncludeTH", "IncludeSM",
                                    "UnIncludeSM", "IncludeFF", "UnIncludeFF", "Compilable1"};

// The items that a file being open enables, in the order in which they are switched.
const char* const kFileItems[] = {"ToProc1",     "ToUnit1",   "Save1",      "Close1",  "String1",    "Blob1",
                                  "TextHeight1", "FormFree1", "ShowModal1", "Events1", "Compilable1"};

// An item can be chosen when it and every menu on the way to it are enabled.
bool CanBeChosen(QAction* action) {
  // The action's own flag is not enough: IncludeStr is enabled from the start, yet it cannot be
  // reached while its submenu String1 is disabled. Both levels have to be looked at.
  if (!action->isEnabled()) return false;
  // The walk goes up the chain of QObject parents, not through the menus' action lists, so it
  // relies on each action being a child of the menu that shows it. Parents that are no menus, such
  // as the window, are passed over.
  for (QObject* owner = action->parent(); owner != nullptr; owner = owner->parent())
    if (auto* menu = qobject_cast<QMenu*>(owner); menu != nullptr && !menu->menuAction()->isEnabled()) return false;
  return true;
}

// The order in which the focus chain from `start` meets the widgets named.
std::vector<std::string> TabOrder(QWidget* start, const std::set<std::string>& names) {
  // Only the relative order of the widgets in `names` is compared, so other widgets may stand
  // between them in the chain without breaking a test. A name that is not in the chain is simply
  // absent from the result.
  std::vector<std::string> order;
  QWidget* widget = start;
  // Qt's focus chain is a ring, so coming back to the start ends the walk. The body runs before
  // the test because `start` is itself one of the widgets to record; a plain while loop would stop
  // at once.
  do {
    if (names.count(widget->objectName().toStdString()) != 0) order.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != start);
  return order;
}

// The names but those of the recent-files list, which opening a form changes too.
std::vector<std::string> WithoutRecentFiles(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const std::string& name : names)
    if (name.rfind("Recent", 0) != 0) kept.push_back(name);
  return kept;
}

// Object names in menu order. An action without a name gives an empty string, which a caller has
// to expect or filter out, as the code page check does.
std::vector<std::string> Names(const QList<QAction*>& actions) {

  std::vector<std::string> names;
  for (const QAction* action : actions) names.push_back(action->objectName().toStdString());
  return names;
}

// Adds to the shared fixture three views of the menu: which marks are set, which items a user
// could choose, and in what order items are switched on or off.
class MainWindowTest : public AppTest {
 protected:
  // Returned as a set, so tests compare the complete state of the options in one step: a mark too
  // many fails just as a missing one does.
  std::set<std::string> Checked() {
    std::set<std::string> checked;
    for (const char* name : kOptionItems)
      if (Item(name)->isChecked()) checked.insert(name);
    return checked;
  }
  // Records from now on which items are enabled and which disabled, in turn.
  void WatchSwitches() {
    // QAction::changed is also emitted for changes of text, mark or icon. Each connection
    // therefore keeps the last enabled state in its own mutable `was` and records only a real
    // flip. The starting state is read here, so call this just before the step under test.
    for (QAction* action : window.findChildren<QAction*>())
      QObject::connect(action, &QAction::changed, &watcher_, [this, action, was = action->isEnabled()]() mutable {
        if (action->isEnabled() == was) return;
        was = action->isEnabled();
        (was ? enabled : disabled).push_back(action->objectName().toStdString());
      });
  }
  // Declared before watcher_ on purpose. Members are destroyed in reverse order, so the
  // connections, whose context object is watcher_, end while these vectors still exist. Actions
  // that change while the window is torn down then find nobody listening.
  std::vector<std::string> enabled, disabled;
  QObject watcher_;  // goes first, and takes the recording with it

  // The names of the commands within a user's reach at this moment. Comparing the whole set also
  // catches an item that is enabled too early, not just one that is missing.
  std::set<std::string> Chosen() {
    std::set<std::string> names;
    for (QAction* action : window.findChildren<QAction*>()) {
      // Separators, the titles of submenus and nameless actions are no commands. File1 or String1
      // thus do not appear in the result, even when they are enabled.
      const bool command = !action->isSeparator() && action->menu() == nullptr && !action->objectName().isEmpty();
      if (command && CanBeChosen(action)) names.insert(action->objectName().toStdString());
    }
    return names;
  }
};

const std::set<std::string> kStartChecked = {"IncludeStr", "IncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM",
                                             "IncludeFF"};
// The code page is chosen before a form is opened: its items can always be chosen.
const std::vector<std::string> kCodePageItems = {
    "CodePageAuto",        "CodePagewindows874",  "CodePagewindows932",  "CodePagewindows936",  "CodePagewindows949",
    "CodePagewindows950",  "CodePagewindows1250", "CodePagewindows1251", "CodePagewindows1252", "CodePagewindows1253",
    "CodePagewindows1254", "CodePagewindows1255", "CodePagewindows1256", "CodePagewindows1257", "CodePagewindows1258",
    "CodePageiso88591",    "CodePageiso885915"};
// Built by a lambda at program start from kCodePageItems. That works because globals in one source
// file are initialized in the order of their definitions, so the list has to stay above this one.
const std::set<std::string> kAlwaysChosen = [] {
  std::set<std::string> items = {"Open1", "Exit1", "FormView1", "About1", "Help2"};
  items.insert(kCodePageItems.begin(), kCodePageItems.end());
  return items;
}();

// Fixes the state of a window in which nothing has been done yet: names, captions, fonts,
// selection modes, focus and menu. Other tests rely on kAlwaysChosen and kStartChecked describing
// it.
TEST_F(MainWindowTest, StartsWithNoFileOpen) {
  EXPECT_EQ(window.objectName(), "fmMain");
  EXPECT_EQ(window.windowTitle(), "Delphi Quarlin V1.0");
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window.focusWidget(), Find("listDFM"));
  EXPECT_EQ(Caption("labDFM"), "DFM file");
  EXPECT_EQ(Caption("labPAS"), "PAS file");
  EXPECT_EQ(Find<QLabel>("labDFM")->parent(), Find("Panel1"));
  EXPECT_EQ(Find<QLabel>("labPAS")->y(), 3);
  for (const char* panel : {"Panel1", "Panel2"}) {
    EXPECT_EQ(Find(panel)->height(), 18) << panel;
    EXPECT_EQ(Find<QFrame>(panel)->frameShadow(), QFrame::Sunken) << panel;
  }
  EXPECT_EQ(Find<QListView>("listDFM")->selectionMode(), QAbstractItemView::SingleSelection);
  // The generated code can be selected in several rows at once, which the copy test needs; the
  // form text on the left allows one row.
  EXPECT_EQ(Find<QListView>("listPAS")->selectionMode(), QAbstractItemView::ExtendedSelection);
  for (const char* pane : {"listDFM", "listPAS"}) {
    EXPECT_EQ(Find(pane)->font().family(), "Courier New") << pane;
    EXPECT_EQ(Find(pane)->font().pixelSize(), 11) << pane;
    EXPECT_EQ(Find<TListBox>(pane)->ItemHeight(), 14) << pane;
  }
  // Starting at the right pane, the ring has to pass both panels before it reaches the left pane.
  // Other focusable widgets in between would not be noticed.
  EXPECT_THAT(TabOrder(Find("listPAS"), {"listPAS", "Panel2", "Panel1", "listDFM"}),
              ElementsAre("listPAS", "Panel2", "Panel1", "listDFM"));

  EXPECT_EQ(Chosen(), kAlwaysChosen);
  EXPECT_EQ(Checked(), kStartChecked);
}

TEST_F(MainWindowTest, MenuHoldsEveryItemInPlace) {
  const std::map<std::string, std::vector<std::string>> menus = {
      {"MainMenu1", {"File1", "Parse1", "View1", "Options1", "help1"}},
      {"File1", {"Open1", "Recent1", "Save1", "Close1", "N2", "Exit1"}},
      {"Parse1", {"ToProc1", "ToUnit1"}},
      {"View1", {"FormView1"}},
      {"Options1",
       {"String1", "Blob1", "Events1", "N1", "TextHeight1", "ShowModal1", "FormFree1", "Compilable1", "CodePage1"}},
      {"String1", {"IncludeStr", "UnIncludeStr", "N4", "AlwaysPromptStr"}},
      {"Blob1", {"IncludeBlob", "UnIncludeBlob", "N5", "AlwaysPromptBlob"}},
      {"Events1", {"Comment1"}},
      {"TextHeight1", {"IncludeTH", "UnIncludeTH"}},
      {"ShowModal1", {"IncludeSM", "UnIncludeSM"}},
      {"FormFree1", {"IncludeFF", "UnIncludeFF"}},
      {"help1", {"About1", "Help2"}},
  };
  for (const auto& [menu, items] : menus) {
    const QWidget* widget = Find(menu.c_str());
    EXPECT_THAT(Names(widget->actions()), ElementsAreArray(items)) << menu;
  }
  std::vector<std::string> codePages;
  for (const auto& name : Names(Find("CodePage1")->actions()))
    if (!name.empty()) codePages.push_back(name);  // the separator after Automatic has no name
  EXPECT_EQ(codePages, kCodePageItems);
  EXPECT_EQ(Item("CodePageAuto")->text(), "&Automatic");
  EXPECT_EQ(Item("CodePagewindows1251")->text(), "Windows-1251 (Cyrillic)");
  EXPECT_EQ(Item("CodePagewindows936")->text(), "Windows-936 (Simplified Chinese)");
  EXPECT_EQ(Item("CodePage1")->text(), "Code Page");
  const std::map<std::string, std::string> captions = {
      {"File1", "&File"},          {"Open1", "&Open DFM file"},   {"Recent1", "Open &Recent"},
      {"Save1", "&Save PAS file"},
      {"Close1", "&Close DFM file"}, {"Exit1", "E&xit"},            {"Parse1", "&Parse"},
      {"ToProc1", "To &Procedure"}, {"ToUnit1", "To &Unit"},       {"Options1", "&Options"},
      {"View1", "&View"},          {"FormView1", "&Form Picture"},
      {"String1", "String Properties"}, {"IncludeStr", "&Include"}, {"UnIncludeStr", "&UnInclude"},
      {"AlwaysPromptStr", "Always &Prompt"}, {"Blob1", "Binary Properties"}, {"IncludeBlob", "&Include"},
      {"UnIncludeBlob", "&UnInclude"}, {"AlwaysPromptBlob", "Always &Prompt"}, {"Events1", "Events"},
      {"Comment1", "Comment"},     {"TextHeight1", "TextHeight Property"}, {"IncludeTH", "&Include as Comment"},
      {"UnIncludeTH", "&UnInclude"}, {"ShowModal1", "ShowModal Line"}, {"IncludeSM", "&Include"},
      {"UnIncludeSM", "&UnInclude"}, {"FormFree1", "Form Free Line"}, {"IncludeFF", "&Include"},
      {"UnIncludeFF", "&UnInclude"}, {"Compilable1", "Compilable Code"}, {"help1", "&Help"},
      {"About1", "&About"},        {"Help2", "&Help on Parsing.."},
  };
  for (const auto& [name, caption] : captions) EXPECT_EQ(Item(name.c_str())->text().toStdString(), caption) << name;
  const std::map<std::string, QKeySequence> shortcuts = {{"Open1", QKeySequence(Qt::CTRL | Qt::Key_O)},
                                                         {"Save1", QKeySequence(Qt::CTRL | Qt::Key_S)},
                                                         {"ToProc1", QKeySequence(Qt::Key_F9)},
                                                         {"FormView1", QKeySequence(Qt::Key_F12)}};
  for (const auto& [name, keys] : shortcuts) EXPECT_EQ(Item(name.c_str())->shortcut(), keys) << name;
  for (const char* separator : {"N1", "N2", "N4", "N5"}) EXPECT_TRUE(Item(separator)->isSeparator()) << separator;
}

TEST_F(MainWindowTest, OpenShowsTheFormAndEnablesTheFileItemsInOrder) {
  const std::string path = Write("FORM1.DFM", kTinyForm);
  WatchSwitches();

  Open(path);

  EXPECT_EQ(Caption("labDFM"), "FORM1.DFM");
  EXPECT_THAT(Shown("listDFM"), ElementsAre("object Form1: TForm1", "  Caption = 'x'", "end"));
  EXPECT_THAT(WithoutRecentFiles(enabled), ElementsAreArray(kFileItems));
  EXPECT_TRUE(disabled.empty());
  // The options can be chosen now that their submenus can be opened, and the form again from
  // the recent files.
  std::set<std::string> expected = kAlwaysChosen;
  expected.insert({"ToProc1", "ToUnit1", "Save1", "Close1", "RecentFile1"});
  for (const char* name : kOptionItems) expected.insert(name);
  EXPECT_EQ(Chosen(), expected);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, CancelledOpenChangesNothingAndSaysNothing) {
  // An empty optional stands for the dialog being cancelled; a path would stand for a file picked
  // in it.
  dialogs.Choose(QStringLiteral("OpenDialog1"), std::nullopt);
  Click("Open1");
  EXPECT_EQ(Caption("labDFM"), "DFM file");
  EXPECT_EQ(Chosen(), kAlwaysChosen);
  // The stored lines are checked apart from the caption, so a cancelled dialog can neither clear
  // nor fill the form behind an unchanged label.
  EXPECT_TRUE(window.FormLines().Empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(dialogs.errors.empty());
}

// Each file that does not open is told with its reason, and leaves the window as it was: the
// form shown, its caption, the items, and the companion file whose uses clause To Unit takes.
TEST_F(MainWindowTest, AFileThatDoesNotOpenSaysWhyAndChangesNothing) {
  // Its uses clause is the evidence further down: "Forms, StdCtrls;" in the output shows that To
  // Unit still reads the companion of the form that stayed open, not that of the file that failed.
  Write("FORM1.pas",
        "unit Form1;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls;\r\n\r\nimplementation\r\nend.\r\n");
  Write("NOTES.pas", "uses Notes;\r\n");  // what To Unit would take after NOTES.DFM
  // The common end of two messages. Each case puts its own path in front.
  const std::string notAForm =
      ": offset 0: not a form file: it begins neither with a binary form file's resource header (0xFF), nor with "
      "\"TPF0\", nor with the word object, inherited or inline.";
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  };
  // For the file cut short, the header takes 4 bytes, the class name 1+6, the object name 1+5, a
  // property name 1+7, and the string's type and length 2, together 27. The string starts at
  // offset 27 and claims 3 bytes where 2 are left. Its literal is split because a letter such as F
  // or C after \x05 or \x07 would be read as another hex digit. The PNG needs its length of 20
  // given, since it holds zero bytes.
  const Case cases[] = {
      {"missing", Path("NOFORM.DFM"), "Cannot open file " + Path("NOFORM.DFM") + ": No such file or directory."},
      {"empty", Write("EMPTY.DFM", ""), Path("EMPTY.DFM") + ": offset 0: not a form file: the file is empty."},
      {"cut short",
       Write("SHORT.DFM",
             "TPF0\x06TForm1\x05"
             "Form1\x07"
             "Caption\x06\x03"
             "ab"),
       Path("SHORT.DFM") +
           ": offset 27: the data ends early, inside a string of property Caption (3 bytes needed, 2 left)."},
      {"a damaged text form", Write("DAMAGED.DFM", "object F: TF\r\n  Left = 1\r\n  Top = \r\n"),
       Path("DAMAGED.DFM") + ": line 4, column 1: the text ends where the value of property Top should be."},
      {"not a form file", Write("NOTES.DFM", "unit Notes;\r\n"), Path("NOTES.DFM") + notAForm},
      {"a renamed PNG", Write("PICTURE.DFM", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10", 20)),
       Path("PICTURE.DFM") + notAForm},
      {"unreadable", "/proc/self/mem", "Stream read error in /proc/self/mem: Input/output error."},
  };
  // A good form has to be open first; otherwise "changes nothing" would merely compare an empty
  // window with an empty window.
  Open(Write("FORM1.DFM", kTinyForm));
  const auto shown = Shown("listDFM");
  const auto chosen = Chosen();
  for (const Case& c : cases) {
    // Errors gather in the fake dialogs from case to case, so they are cleared to let the count of
    // 1 speak for this file alone.
    dialogs.errors.clear();
    Open(c.file);
    ASSERT_EQ(dialogs.errors.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.errors[0].first, "Delphi Quarlin") << c.what;
    EXPECT_EQ(dialogs.errors[0].second.toStdString(), c.error) << c.what;
    EXPECT_EQ(Caption("labDFM"), "FORM1.DFM") << c.what;
    EXPECT_EQ(Shown("listDFM"), shown) << c.what;
    EXPECT_EQ(Chosen(), chosen) << c.what;

    dialogs.messages.clear();
    // In the first round the right pane is empty and To Unit asks nothing. From the second round
    // on there is code from the round before, and one question about it is expected, which the
    // answer No below settles in favour of the new run.
    const std::size_t saveChanges = Output().empty() ? 0 : 1;
    dialogs.answers = {Answer::No};
    Click("ToUnit1");
    EXPECT_EQ(dialogs.messages.size(), saveChanges) << c.what;  // and no "File not found"
    EXPECT_THAT(Output(), Contains("  Forms, StdCtrls;")) << c.what;
    EXPECT_THAT(Output(), Contains("{** Runtime Form Creation Procedure - Parsed from FORM1.DFM **}")) << c.what;
  }
}

TEST_F(MainWindowTest, WhereNoTemporaryFileCanBeWrittenOpenSaysSo) {
  // The variable belongs to the whole process and the other tests run in it too, so the old value
  // is kept and put back right after the one Open that needs the bad folder.
  const QByteArray tmpdir = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(Path("no-such-folder")));
  Open(Write("FORM1.DFM", kTinyForm));
  // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
  // otherwise pass the bad folder on to the tests after it.
  qputenv("TMPDIR", tmpdir);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].second.toStdString(), "Cannot write the form text to a temporary file in " +
                                                        Path("no-such-folder") + ": No such file or directory.");
  EXPECT_TRUE(window.FormLines().Empty());
  EXPECT_EQ(Chosen(), kAlwaysChosen);
  // The same file now opens, which shows that the folder was the cause and that the failed attempt
  // left nothing behind that blocks a later one.
  Open(Path("FORM1.DFM"));
  EXPECT_EQ(window.FormLines().Count(), 3);
}

TEST_F(MainWindowTest, OpeningAnotherFormReplacesOnlyTheLeftPane) {
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToProc1");
  // Kept for comparison: the code of the first form stays on the right until a new run replaces
  // it, even though the left pane already shows another form.
  const auto generated = Output();
  Open(Write("FORM2.DFM", "object Second: TForm\r\nend\r\n"));
  EXPECT_EQ(Caption("labDFM"), "FORM2.DFM");
  EXPECT_THAT(Shown("listDFM"), ElementsAre("object Second: TForm", "end"));
  EXPECT_EQ(Output(), generated);
}

TEST_F(MainWindowTest, CloseAsksAndOnlyYesClosesTheFile) {
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToProc1");
  Click("IncludeTH");
  Click("Compilable1");
  const auto generated = Output();
  const auto checked = Checked();
  WatchSwitches();

  dialogs.answers = {Answer::No};
  Click("Close1");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Are you sure you want to close this file?");
  EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Confirmation);
  EXPECT_EQ(dialogs.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(Caption("labDFM"), "FORM1.DFM");
  EXPECT_EQ(Output(), generated);
  EXPECT_EQ(window.FormLines().Count(), 3);
  EXPECT_TRUE(CanBeChosen(Item("ToProc1")));
  EXPECT_TRUE(disabled.empty());

  dialogs.answers = {Answer::Yes};
  Click("Close1");
  EXPECT_EQ(Caption("labDFM"), "DFM File");
  EXPECT_EQ(Caption("labPAS"), "PAS file");
  EXPECT_TRUE(Shown("listDFM").empty());
  EXPECT_TRUE(Shown("listPAS").empty());
  std::set<std::string> stillChosen = kAlwaysChosen;
  stillChosen.insert("RecentFile1");  // the form closed can be opened again from there
  EXPECT_EQ(Chosen(), stillChosen);

  EXPECT_THAT(disabled, ElementsAreArray(kFileItems));
  EXPECT_EQ(Checked(), checked);

  // Nor does opening a file again change a mark.
  Open(Path("FORM1.DFM"));
  EXPECT_EQ(Checked(), checked);
}

// With Qt's own message boxes: Esc or the close button at "Save Changes to Pas?" keeps the code
// of the right pane, and at "Are you sure you want to close this file?" keeps the file open.
TEST_F(MainWindowTest, LeavingAQuestionWithoutAnswerKeepsWhatItAsksAbout) {
  // Built without the fake dialogs, so real modal boxes appear. They block until something acts on
  // them, which is the job of the ModalUser below; without one in scope, a question would hang the
  // test.
  TfmMain real;
  real.OpenFile(Write("FORM1.DFM", kTinyForm));
  real.MenuClick(real.Menu().ToProc1);
  const std::string generated = JoinLines(real.PascalLines());
  // Without code in the right pane, no question about it would come up, and comparing empty text
  // with empty text would prove nothing.
  ASSERT_FALSE(generated.empty());
  // A run now would write other code: that of the second form.
  real.OpenFile(Write("FORM2.DFM", "object Second: TForm\r\nend\r\n"));
  // Both ways of leaving a box without pressing one of its buttons are tried on the same window.
  // The second round starts from the same state, because the first is required to change nothing.
  for (const WayOut way : {WayOut::Escape, WayOut::CloseButton}) {
    const ModalUser user([way](QWidget& box) { Leave(box, way); });
    real.MenuClick(real.Menu().ToProc1);
    EXPECT_EQ(JoinLines(real.PascalLines()), generated) << Name(way);
    real.MenuClick(real.Menu().Close1);
    // The second form has two lines, so a count of 2 means that it is still loaded.
    EXPECT_EQ(real.FormLines().Count(), 2) << Name(way);
    EXPECT_TRUE(real.Menu().ToProc1->isEnabled()) << Name(way);
    // One box from To Procedure and one from Close. The count guards against a command that kept
    // everything simply because it never asked.
    EXPECT_EQ(user.Seen(), 2) << Name(way);
  }
  // The counterpart: an explicit No at the same question lets the run go on, and the pane then
  // holds the code of the second form.
  const ModalUser user([](QWidget& box) { ClickButton(box, QStringLiteral("No")); });
  real.MenuClick(real.Menu().ToProc1);
  EXPECT_THAT(real.PascalLines().ToVector(), Contains("  Second := TForm.CreateNew(Application);"));
}

TEST_F(MainWindowTest, OptionGroupsKeepOneMarkAndPairsFlip) {
  Open(Write("FORM1.DFM", kTinyForm));
  struct Case {
    const char* click;
    std::set<std::string> checked;
  };
  // Each click starts where the one before it left.
  const Case cases[] = {
      {"IncludeStr", kStartChecked},
      {"AlwaysPromptStr", {"AlwaysPromptStr", "IncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "IncludeFF"}},
      {"AlwaysPromptStr", {"AlwaysPromptStr", "IncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "IncludeFF"}},
      {"UnIncludeBlob", {"AlwaysPromptStr", "UnIncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "IncludeFF"}},
      {"IncludeStr", {"IncludeStr", "UnIncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "IncludeFF"}},
      {"IncludeBlob", kStartChecked},
      {"IncludeTH", {"IncludeStr", "IncludeBlob", "Comment1", "IncludeTH", "IncludeSM", "IncludeFF"}},
      {"IncludeTH", kStartChecked},
      {"UnIncludeTH", {"IncludeStr", "IncludeBlob", "Comment1", "IncludeTH", "IncludeSM", "IncludeFF"}},
      {"UnIncludeTH", kStartChecked},
      {"IncludeFF", {"IncludeStr", "IncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "UnIncludeFF"}},
      {"IncludeFF", kStartChecked},
      {"UnIncludeSM", {"IncludeStr", "IncludeBlob", "Comment1", "UnIncludeTH", "UnIncludeSM", "IncludeFF"}},
      {"IncludeSM", kStartChecked},
      {"Comment1", {"IncludeStr", "IncludeBlob", "UnIncludeTH", "IncludeSM", "IncludeFF"}},
      {"Comment1", kStartChecked},
      {"Compilable1", {"IncludeStr", "IncludeBlob", "Comment1", "UnIncludeTH", "IncludeSM", "IncludeFF", "Compilable1"}},
      {"Compilable1", kStartChecked},
  };
  // The same item is clicked several times in a row, so its name alone would not tell which step
  // failed.
  int step = 0;
  for (const Case& c : cases) {
    Click(c.click);
    EXPECT_EQ(Checked(), c.checked) << "step " << step << ": " << c.click;
    ++step;
  }
}

// With a store, the window keeps its options, whether the picture shows and the forms opened
// last from one run to the next; without saved settings it starts as the menu's defaults say,
// and a store that names no item of a group leaves that group as it starts.
TEST_F(MainWindowTest, OptionsThePictureAndTheFormsOpenedLastAreKeptBetweenRuns) {
  QSettings kept(QString::fromStdString(Path("quarlin.conf")), QSettings::IniFormat);
  const auto checked = [](TfmMain& shown) {
    std::set<std::string> names;
    for (QAction* action : shown.findChildren<QAction*>())
      if (action->isCheckable() && action->isChecked()) names.insert(action->objectName().toStdString());
    return names;
  };
  std::set<std::string> atStart = kStartChecked;
  atStart.insert("CodePageAuto");
  const std::string first = Write("FIRST.DFM", kTinyForm), second = Write("SECOND.DFM", kTinyForm);
  std::set<std::string> chosen;
  {
    TfmMain run(&dialogs, &kept);
    EXPECT_EQ(checked(run), atStart);
    EXPECT_TRUE(run.RecentFiles().isEmpty());
    run.OpenFile(first);
    run.OpenFile(second);
    for (const char* click : {"IncludeTH", "AlwaysPromptStr", "UnIncludeBlob", "Comment1", "IncludeFF", "Compilable1",
                              "CodePagewindows1251", "FormView1"})
      run.findChild<QAction*>(QLatin1String(click))->trigger();
    chosen = checked(run);
  }
  EXPECT_EQ(chosen, (std::set<std::string>{"IncludeTH", "AlwaysPromptStr", "UnIncludeBlob", "UnIncludeFF", "IncludeSM",
                                           "Compilable1", "CodePagewindows1251", "FormView1"}));
  kept.sync();

  TfmMain next(&dialogs, &kept);
  EXPECT_EQ(checked(next), chosen);
  EXPECT_TRUE(next.Picture().isVisibleTo(&next));
  EXPECT_EQ(next.RecentFiles(), (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
  // The list opens a form again, the one chosen first.
  QAction* older = next.findChild<QAction*>(QStringLiteral("RecentFile2"));
  EXPECT_TRUE(older->text().endsWith(QLatin1String("FIRST.DFM"))) << older->text().toStdString();
  EXPECT_TRUE(CanBeChosen(older));
  EXPECT_FALSE(next.findChild<QAction*>(QStringLiteral("RecentFile3"))->isVisible());
  older->trigger();
  EXPECT_EQ(next.findChild<QLabel*>(QStringLiteral("labDFM"))->text(), "FIRST.DFM");
  EXPECT_EQ(next.RecentFiles().front().toStdString(), first);
  // One that is gone says so and leaves the list.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(second)));
  dialogs.errors.clear();
  next.findChild<QAction*>(QStringLiteral("RecentFile2"))->trigger();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_TRUE(dialogs.errors[0].second.startsWith(QLatin1String("Cannot open file")));
  EXPECT_EQ(next.RecentFiles(), QStringList{QString::fromStdString(first)});

  kept.setValue(QStringLiteral("options/strings"), QStringLiteral("IncludeBlob"));
  TfmMain third(&dialogs, &kept);
  EXPECT_TRUE(third.Menu().IncludeStr->isChecked());
  EXPECT_FALSE(third.Menu().AlwaysPromptStr->isChecked());
  EXPECT_TRUE(third.Menu().IncludeTH->isChecked());
}

TEST_F(MainWindowTest, GenerationReadsTheMarksOfTheMenu) {

  Open(Write("FORM1.DFM", kForm));
  // `present` and `absent` hold whole lines with their indentation, since Contains compares
  // complete elements. "Form1.Free;" within a longer line would not count as a match.
  struct Case {
    std::vector<const char*> clicks;
    std::vector<Answer> answers;  // after the one that lets the run replace the last output
    std::vector<std::string> present, absent;
    bool compilable;  // what the Compilable Code option answers after the run
  };
  // The clicks start from the default marks. "IncludeFF" in the second case is marked already, so
  // clicking it turns the Form Free line off; together with UnIncludeSM, neither line is written.
  // UnIncludeStr drops the strings even when Compilable Code is on.
  const Case cases[] = {
      {{}, {}, {"Form1.Showmodal;", "Form1.Free;", "    { OnClick := Button1Click; }", "    Lines.add('First');"},
       {"    { TextHeight := 13; }", "    Lines.Clear;"}, false},
      {{"UnIncludeSM", "IncludeFF"}, {}, {}, {"Form1.Showmodal;", "Form1.Free;"}, false},
      {{"Comment1", "IncludeTH"}, {}, {"    OnClick := Button1Click;", "    { TextHeight := 13; }"}, {}, false},
      {{"UnIncludeStr"}, {}, {}, {"    Lines.add('First');"}, false},
      {{"AlwaysPromptStr"}, {Answer::Ok}, {"    Lines.add('First');"}, {}, false},
      {{"AlwaysPromptStr"}, {Answer::Cancel}, {}, {"    Lines.add('First');"}, false},
      {{"Compilable1"}, {}, {"    SetTextBuf('');", "    Lines.Clear;", "    Lines.add('First');"}, {}, true},
      {{"Compilable1", "UnIncludeStr"}, {}, {"Form1.Showmodal;", "    SetTextBuf('');"}, {"    Lines.add('First');"}, true},
  };
  // A new window for every case: marks do not carry over, and with an empty right pane the run has
  // no earlier code to ask about. The first prepared answer therefore goes to the question about
  // Memo1.
  for (const Case& c : cases) {
    TfmMain fresh(&dialogs);
    dialogs.Choose(QStringLiteral("OpenDialog1"), Path("FORM1.DFM"));
    fresh.MenuClick(fresh.Menu().Open1);
    for (const char* click : c.clicks) fresh.findChild<QAction*>(QLatin1String(click))->trigger();
    // Cleared after the form is opened and the options are set, so that the count below covers the
    // questions of the run alone.
    dialogs.messages.clear();
    dialogs.answers.assign(c.answers.begin(), c.answers.end());
    fresh.MenuClick(fresh.Menu().ToProc1);
    const auto output = fresh.PascalLines().ToVector();
    const std::string clicks = ::testing::PrintToString(c.clicks);
    EXPECT_EQ(fresh.MenuSettings().compilable, c.compilable) << clicks;
    for (const auto& line : c.present) EXPECT_THAT(output, Contains(line)) << clicks;
    for (const auto& line : c.absent) EXPECT_THAT(output, Not(Contains(line))) << clicks;
    // Just the Always Prompt cases carry answers. kForm has a single string list, so one question
    // is expected, and its buttons include those that answer for the rest of a run.
    if (!c.answers.empty()) {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].text, "Include the String Property of Memo1?");
      EXPECT_EQ(dialogs.messages[0].buttons, Buttons::OkCancelRest);
    }
  }
}

// Three string lists and a glyph, for the questions of Always Prompt.
const std::string kListsForm =
    "object Form1: TForm1\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'First')\r\n"
    "  end\r\n"
    "  object BitBtn1: TBitBtn\r\n"
    "    Glyph.Data = {\r\n"
    "      24000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B\r\n"
    "      1C1D1E1F20212223}\r\n"
    "  end\r\n"
    "  object List1: TListBox\r\n"
    "    Items.Strings = (\r\n"
    "      'a'\r\n"
    "      'b')\r\n"
    "  end\r\n"
    "  object Memo2: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'Last')\r\n"
    "  end\r\n"
    "end\r\n";

// At Qt's own question box, as a user would: "Include all the rest" ends the questions of
// both options, and the code is what Include writes.
TEST_F(MainWindowTest, IncludeAllTheRestEndsTheQuestionsWithTheCodeOfInclude) {
  const std::string form = Write("FORM1.DFM", kListsForm);
  // The code that the options write without asking.
  const auto codeOf = [&](const char* strings, const char* binary) {
    // The two reference results come from windows of their own, each with an empty right pane, so
    // these runs finish without a question.
    TfmMain fresh(&dialogs);
    fresh.OpenFile(form);
    for (const char* option : {strings, binary}) fresh.findChild<QAction*>(QLatin1String(option))->trigger();
    fresh.MenuClick(fresh.Menu().ToProc1);
    return fresh.PascalLines().ToVector();
  };
  const auto included = codeOf("IncludeStr", "IncludeBlob");
  const auto omitted = codeOf("UnIncludeStr", "UnIncludeBlob");
  // Guards the comparisons below: were both references equal, the test could not tell "include the
  // rest" from "leave out the rest".
  ASSERT_NE(included, omitted);

  TfmMain real;
  real.OpenFile(form);
  real.MenuClick(real.Menu().AlwaysPromptStr);
  real.MenuClick(real.Menu().AlwaysPromptBlob);
  // Both rounds use the same window. The second run therefore meets the code of the first and has
  // to get past the question about it before its own questions start.
  for (const auto& [button, code] :
       {std::pair{"Include all the rest", included}, std::pair{"Leave out all the rest", omitted}}) {
    int questions = 0;
    // `button` is copied by name because a structured binding cannot be captured directly in
    // C++17. ModalUser calls this once per box, and it has to tell the two kinds of box apart by
    // their text.
    const ModalUser user([&, button = button](QWidget& box) {
      // "Save Changes to Pas?" once there is code: No lets the run replace it.
      if (qobject_cast<QMessageBox*>(&box)->text() == "Save Changes to Pas?")
        return ClickButton(box, QStringLiteral("No"));
      // The first question gets the button under test. Should another follow, it is answered with
      // OK, so that a broken "rest" answer shows up as a wrong count rather than as a test that
      // hangs.
      ClickButton(box, QLatin1String(++questions == 1 ? button : "OK"));
    });
    real.MenuClick(real.Menu().ToProc1);
    // The form offers four things to ask about, three string lists and a glyph, so a single
    // question shows that the answer covered strings and binary data alike.
    EXPECT_EQ(questions, 1) << button;
    EXPECT_EQ(real.PascalLines().ToVector(), code) << button;
  }
}

// What was answered for the rest is the run's alone: the next run asks again from its first
// question, and an answer for the rest given later in a run leaves the earlier ones as they were.
TEST_F(MainWindowTest, AnAnswerForTheRestLastsOneRun) {
  Open(Write("FORM1.DFM", kListsForm));
  Click("AlwaysPromptStr");
  Click("AlwaysPromptBlob");
  // Memo1 is left out by the first answer. The second, given at the glyph, includes it and all
  // that follows, so List1 and Memo2 raise no question and the count is 2.
  dialogs.answers = {Answer::Cancel, Answer::OkToRest};
  Click("ToProc1");
  const auto rest = Output();
  EXPECT_THAT(dialogs.messages, ::testing::SizeIs(2));

  dialogs.messages.clear();
  // The second run spells the same choices out. No lets it replace the old code, Cancel leaves out
  // Memo1, and three times Ok stands for the glyph, List1 and Memo2: five messages in all.
  dialogs.answers = {Answer::No, Answer::Cancel, Answer::Ok, Answer::Ok, Answer::Ok};
  Click("ToProc1");
  ASSERT_EQ(dialogs.messages.size(), 5u);
  EXPECT_EQ(dialogs.messages[1].text, "Include the String Property of Memo1?");
  EXPECT_EQ(dialogs.messages[4].text, "Include the String Property of Memo2?");
  // Equal code from both runs shows that the answer for the rest did not reach back to Memo1, and
  // that answering one by one gives the same result.
  EXPECT_EQ(Output(), rest);
}

// An inherited form whose memo's list holds a list: two things the generated code lacks.
const std::string kFormWithNotices =
    "inherited Form1: TForm1\r\n"
    "  Caption = 'x'\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'a'\r\n"
    "      (\r\n"
    "        1\r\n"
    "        2))\r\n"
    "  end\r\n"
    "end\r\n";
// Brought about by the word "inherited" in the form's first line. The text has to match the
// generator's notice letter for letter, since the list window is compared as a whole.
const std::string kAncestorNotice =
    "it takes components from an ancestor form or a frame (inherited or inline objects); the components it does not "
    "change are in the ancestor's form file, not in this one, and the generated code does not create them";
// Lines.Strings stands on the fourth line of kFormWithNotices. The number also holds for LIST.DFM,
// where the test changes nothing but the first line, from an inherited to a plain object, and so
// drops the other notice.
const std::string kListNotice =
    "the list on line 4 of the form text holds lists or binary values, which no add call can take; it is left out";

// The bottom strip tells what the last run left out, and a click on it shows it all; code that
// is kept keeps its notices, and a run without any, or one that fails, empties the strip.
TEST_F(MainWindowTest, WhatTheCodeLacksIsShownInTheBottomStrip) {
  // How much of a notice fits depends on the width, so the window leaves its maximized state and
  // gets fixed sizes.
  window.setWindowState(Qt::WindowNoState);
  window.resize(900, 400);
  window.show();
  Open(Write("KIND.DFM", kFormWithNotices));
  auto* strip = Find<QLabel>("labNotices");
  EXPECT_EQ(strip->text(), "");
  Click("ToProc1");
  const QString summary = strip->text();
  EXPECT_TRUE(summary.startsWith(QLatin1String("2 notices about KIND.DFM: it takes components from an ancestor")))
      << summary.toStdString();
  EXPECT_TRUE(summary.endsWith(QLatin1String(" (click to see all)"))) << summary.toStdString();
  // The shortened text has to fit when measured in the strip's own font; otherwise the hint at its
  // end would be cut off at the edge.
  EXPECT_LE(strip->fontMetrics().horizontalAdvance(summary), strip->width());
  // The strip's geometry is relative to its parent panel and the panel's to the panel's own
  // parent. Moving the one by the panel's position brings both into the same coordinates.
  EXPECT_TRUE(Find("Panel2")->geometry().contains(strip->geometry().translated(Find("Panel2")->pos())));

  std::string listed;
  // Runs while the list window is up and copies its text out, since the window cannot be counted
  // on after the click returns.
  dialogs.onModal = [&](QDialog& shown) { listed = shown.findChild<QPlainTextEdit*>()->toPlainText().toStdString(); };
  QTest::mouseClick(strip, Qt::LeftButton);
  EXPECT_EQ(dialogs.modalWindows, 1);
  EXPECT_EQ(listed, "\u2022 " + kAncestorNotice + "\n\u2022 " + kListNotice);

  // One notice: whole where it fits, else cut short with the way to read it whole.
  Open(Write("LIST.DFM", "object Form1: TForm1" + kFormWithNotices.substr(kFormWithNotices.find("\r\n"))));
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  window.resize(1400, 400);
  // Layout and the shortening of the text react to resize events, so these are processed before
  // the strip is read.
  QApplication::processEvents();
  EXPECT_EQ(strip->text().toStdString(), "1 notice about LIST.DFM: " + kListNotice);
  window.resize(500, 400);
  QApplication::processEvents();
  EXPECT_TRUE(strip->text().startsWith(QLatin1String("1 notice about LIST.DFM: the list on line 4")));
  EXPECT_TRUE(strip->text().endsWith(QStringLiteral("\u2026 (click to read it whole)"))) << strip->text().toStdString();
  EXPECT_LE(strip->fontMetrics().horizontalAdvance(strip->text()), strip->width());

  dialogs.answers = {Answer::Yes};  // the code stays, and so do its notices
  Click("ToProc1");
  EXPECT_TRUE(strip->text().startsWith(QLatin1String("1 notice about LIST.DFM")));
  Open(Write("KIND.DFM", kTinyForm));
  // The form under this name is now one without notices. No lets the run replace the code, and the
  // notices of the old code go with it.
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  EXPECT_EQ(strip->text(), "");
  QTest::mouseClick(strip, Qt::LeftButton);
  EXPECT_EQ(dialogs.modalWindows, 1);  // nothing to list

  Open(Path("LIST.DFM"));
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  ASSERT_NE(strip->text(), "");
  Write("LIST.pas", "unit List;\r\n");  // no uses clause: To Unit fails
  // No is for the question about the existing code. The run then starts, fails at the companion
  // file, and has to leave no notices that belong to the code it was replacing.
  dialogs.answers = {Answer::No};
  Click("ToUnit1");
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(strip->text(), "");

  // A notice is put back first, so that the empty strip after Close is the work of Close and not
  // left over from the failed run.
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  ASSERT_NE(strip->text(), "");
  dialogs.answers = {Answer::Yes};
  Click("Close1");
  EXPECT_EQ(strip->text(), "");
}

TEST_F(MainWindowTest, TheCodePageReadsALegacyFormAndItsStrings) {
  // "Привет" in Windows-1251.
  const std::string form = Write("CYR.DFM", "object Form1: TForm1\r\n  Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'\r\nend\r\n");
  Open(form);
  auto* strip = Find<NoticeStrip>("labNotices");
  const QStringList westernNote = {QStringLiteral(
      "the form text is not UTF-8; it was read as Windows-1252 (Options > Code Page names another)")};
  // Bytes such as CF F0 are no valid UTF-8, so the automatic choice falls back to Windows-1252 and
  // says so. The note appears on opening, before any code is generated.
  EXPECT_EQ(strip->Notices(), westernNote);
  Click("Compilable1");
  Click("ToProc1");
  // Picks the first generated line that mentions Caption, or gives an empty string, which then
  // fails the HasSubstr checks with a readable message.
  const auto caption = [&] {
    for (const auto& line : Output())
      if (line.find("Caption") != std::string::npos) return line;
    return std::string();
  };
  // Free Pascal gets the Western reading of the bytes ("Ïð..."), Delphi the form's own bytes.
  const std::string delphi = "{$ELSE}'\xCF\xF0\xE8\xE2\xE5\xF2'{$ENDIF};";
  // Byte CF read as Windows-1252 is U+00CF, in UTF-8 C3 8F; F0 is U+00F0, in UTF-8 C3 B0. These
  // are the first two pairs of character codes expected here.
  EXPECT_THAT(caption(), HasSubstr("{$IFDEF FPC}''#$C3#$8F''#$C3#$B0''"));
  EXPECT_THAT(caption(), HasSubstr(delphi));
  EXPECT_EQ(strip->Notices(), westernNote);  // beside the run's own notices, of which there are none

  // Choosing the form's code page reads the form again, which then says nothing, and gives Free
  // Pascal its characters.
  Click("CodePagewindows1251");
  // The code page items behave as one group: marking one takes the mark from Automatic, and the
  // other way round below.
  EXPECT_TRUE(Item("CodePagewindows1251")->isChecked());
  EXPECT_FALSE(Item("CodePageAuto")->isChecked());
  EXPECT_TRUE(strip->Notices().isEmpty());
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  // The same byte CF is U+041F in Windows-1251, in UTF-8 D0 9F. Six letters give six pairs. The
  // part for Delphi stays unchanged, because it carries the bytes of the file and not their
  // reading.
  EXPECT_THAT(caption(), HasSubstr("{$IFDEF FPC}''#$D0#$9F''#$D1#$80''#$D0#$B8''#$D0#$B2''#$D0#$B5''#$D1#$82''"));
  EXPECT_THAT(caption(), HasSubstr(delphi));
  Click("CodePageAuto");
  EXPECT_TRUE(Item("CodePageAuto")->isChecked());
  EXPECT_FALSE(Item("CodePagewindows1251")->isChecked());
  // Going back to Automatic has to read the form again as well, which the returning note shows.
  EXPECT_EQ(strip->Notices(), westernNote);
}

// The form's characters in the page it was read in, in every view: both panes, Copy and the
// picture; the form text and the code keep the form's own bytes, which Save writes.
TEST_F(MainWindowTest, EveryViewShowsTheFormsCharacters) {
  // "Привет" in Windows-1251, from a form whose font says RUSSIAN_CHARSET.
  const std::string form = Write("CYR.DFM", "object Form1: TForm1\r\n  Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'\r\n"
                                            "  Font.Charset = RUSSIAN_CHARSET\r\nend\r\n");
  const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  Open(form);
  EXPECT_EQ(Find<NoticeStrip>("labNotices")->Notices(),
            QStringList{QStringLiteral("the form text is not UTF-8; it was read as Windows-1251, from Font.Charset = "
                                       "RUSSIAN_CHARSET on line 3 (Options > Code Page names another)")});
  EXPECT_EQ(Shown("listDFM").at(1), "  Caption = '" + privet + "'");
  EXPECT_EQ(window.FormLines().Get(1), "  Caption = '\xCF\xF0\xE8\xE2\xE5\xF2'");
  Click("ToProc1");
  const auto output = Output();
  const auto line = std::find(output.begin(), output.end(), "    Caption := '\xCF\xF0\xE8\xE2\xE5\xF2';");
  ASSERT_NE(line, output.end());
  const int row = static_cast<int>(line - output.begin());
  EXPECT_EQ(Shown("listPAS").at(static_cast<std::size_t>(row)), "    Caption := '" + privet + "';");
  auto* pane = Find<QListView>("listPAS");
  pane->selectionModel()->select(pane->model()->index(row, 0), QItemSelectionModel::Select);
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
  QApplication::sendEvent(pane, &copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "    Caption := '" + privet + "';");
  Click("FormView1");
  EXPECT_EQ(window.Picture().Layout().caption, privet);
}

TEST_F(MainWindowTest, ToUnitTakesTheUsesClauseOfTheCompanionFile) {
  Write("FORM1.pas", "unit Form1;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls;\r\n\r\nimplementation\r\nend.\r\n");
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToUnit1");
  const auto output = Output();
  ASSERT_GE(output.size(), 8u);
  // Just the head of the unit is compared. The first line is a bare "unit", as the name is filled
  // in on saving; the clause from the companion file stands between "interface" and the
  // procedure's declaration.
  EXPECT_THAT(std::vector(output.begin(), output.begin() + 8),
              ElementsAre("unit", "", "interface", "", "uses", "  Forms, StdCtrls;", "", "Procedure CreateForm_Form1;"));
  EXPECT_EQ(output.back(), "end.");
  EXPECT_THAT(output, Contains("{** Runtime Form Creation Procedure - Parsed from FORM1.DFM **}"));
  // No question at all: the companion file was found beside the form, and there was no earlier
  // code to ask about.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, EveryCommandStartsInProcedureModeAndOnlyToUnitLeavesIt) {
  Open(Write("FORM1.DFM", kTinyForm));
  std::vector<bool> unitModeWhenAsked;
  // Called while a question is up, in the middle of a command. That is how the test sees the mode
  // during a run and not just after it.
  dialogs.onAsk = [&](const Message&) { unitModeWhenAsked.push_back(window.RunMode() == Mode::Unit); };

  // Cancel at the missing companion file makes To Unit go on without a uses clause. The window
  // stays in unit mode afterwards, until the next command, here a mere option, sets it back.
  dialogs.answers = {Answer::Cancel};  // no companion file: give up the uses clause
  Click("ToUnit1");
  EXPECT_TRUE(window.RunMode() == Mode::Unit);
  Click("Comment1");
  EXPECT_FALSE(window.RunMode() == Mode::Unit);

  Click("ToUnit1");  // the question about the last output, then the run stops
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  EXPECT_FALSE(window.RunMode() == Mode::Unit);
  // Three questions in order: the missing companion file, the earlier code at the second To Unit,
  // and the earlier code at To Procedure. The last one shows that the mode is reset before the
  // command asks anything.
  EXPECT_THAT(unitModeWhenAsked, ElementsAre(true, true, false));
  EXPECT_EQ(Output().front(), "{** Runtime Form Creation Procedure - Parsed from FORM1.DFM **}");
}

TEST_F(MainWindowTest, MissingCompanionFileIsReportedAndAnotherCanBePicked) {
  const std::string other = Write("OTHER.PAS", "uses Forms;\r\n");
  Open(Write("FORM2.DFM", kTinyForm));
  // Ok at "File not found" leads to the second open dialog, where another file can be named;
  // Cancel would have gone on without one.
  dialogs.answers = {Answer::Ok};
  dialogs.Choose(QStringLiteral("OpenDialog2"), other);
  Click("ToUnit1");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The name looked for is that of the form with the ending .pas, in the form's own folder.
  EXPECT_EQ(dialogs.messages[0].text, "File not found: " + Path("FORM2.pas"));
  EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(dialogs.messages[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(dialogs.fileDialogs.back().dialog, "OpenDialog2");
  EXPECT_THAT(Output(), Contains("uses Forms;"));
}

// Cancel in the dialog for another companion file calls To Unit off: no unit is written, with
// or without the uses clause of a file picked earlier for another form, and the pane shows what
// it showed before, from where it was scrolled.
TEST_F(MainWindowTest, CancelInTheCompanionDialogCallsToUnitOff) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(535, 300);
  window.show();
  Open(Write("FORM1.DFM", kListsForm));
  // The first run: the pane was empty, and stays so.
  dialogs.answers = {Answer::Ok};
  dialogs.Choose(QStringLiteral("OpenDialog2"), std::nullopt);
  Click("ToUnit1");
  EXPECT_TRUE(Shown("listPAS").empty());
  EXPECT_TRUE(dialogs.errors.empty());

  // A file picked for FORM1 gives its unit a uses clause.
  dialogs.answers = {Answer::Ok};
  dialogs.Choose(QStringLiteral("OpenDialog2"), Write("OTHER.PAS", "uses Other;\r\n"));
  Click("ToUnit1");
  ASSERT_THAT(Output(), Contains("uses Other;"));
  const auto unit = Output();
  auto* pane = Find<QListView>("listPAS");
  QApplication::processEvents();
  pane->verticalScrollBar()->setValue(5);

  Open(Write("FORM2.DFM", kTinyForm));
  dialogs.messages.clear();
  dialogs.answers = {Answer::No, Answer::Ok};
  dialogs.Choose(QStringLiteral("OpenDialog2"), std::nullopt);
  Click("ToUnit1");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, "Save Changes to Pas?");
  EXPECT_EQ(dialogs.messages[1].text, "File not found: " + Path("FORM2.pas"));
  EXPECT_EQ(Output(), unit);
  EXPECT_EQ(Shown("listPAS"), unit);
  EXPECT_EQ(pane->verticalScrollBar()->value(), 5);
  EXPECT_TRUE(dialogs.errors.empty());
  // Cancel in the message box still goes on without a uses clause.
  dialogs.answers = {Answer::No, Answer::Cancel};
  Click("ToUnit1");
  EXPECT_THAT(Output(), Contains("Procedure CreateForm_Form1;"));
  EXPECT_THAT(Output(), Not(Contains("uses Other;")));
}

TEST_F(MainWindowTest, SaveWritesTheFileAndShowsItsPath) {
  Write("FORM1.pas", "uses Forms;\r\n");
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToUnit1");
  const std::string first = Path("FIRST.PAS");
  dialogs.Choose(QStringLiteral("SaveDialog1"), first);
  Click("Save1");
  // Saving starts beside the form, at the name that is not the form's own unit.
  EXPECT_EQ(dialogs.fileDialogs.back().fileName, Path("FORM1_rt.pas"));
  EXPECT_EQ(Find<QLabel>("labPAS")->toolTip().toStdString(), first);
  EXPECT_TRUE(Caption("labPAS").endsWith(QLatin1String("/FIRST.PAS")));
  // The unit takes its name from the file it is saved as, and the pane is updated along with the
  // file, so both show the same text.
  EXPECT_EQ(Output().front(), "unit FIRST;");
  std::string expected;
  for (const auto& line : Output()) expected += line + "\r\n";
  // Every line ends in CRLF, the last one included, and nothing is added before or after.
  EXPECT_EQ(Read(first), expected);

  const std::string second = Path("MYFORM.PAS");
  dialogs.Choose(QStringLiteral("SaveDialog1"), second);
  Click("Save1");
  EXPECT_EQ(dialogs.fileDialogs.back().fileName, first);  // the dialog starts at the last name
  EXPECT_EQ(Find<QLabel>("labPAS")->toolTip().toStdString(), second);
  EXPECT_TRUE(Caption("labPAS").endsWith(QLatin1String("/MYFORM.PAS")));
  // "unit MYFORM;" has 12 characters, and the thirteenth is the CR. The second save thus replaces
  // the name given by the first, rather than writing "unit FIRST;" again.
  EXPECT_EQ(Read(second).substr(0, 13), "unit MYFORM;\r");
  EXPECT_TRUE(dialogs.errors.empty());

  // Another form starts the dialog beside itself again.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  Open(Write("sub/Main.lfm", kTinyForm));
  Click("Save1");
  EXPECT_EQ(dialogs.fileDialogs.back().fileName, Path("sub/Main_rt.pas"));
}

// A unit is saved only under a name it can have: the dialog says why a name makes none, and offers
// one that does, which is saved; the form's own name that makes none is told of in the strip.
TEST_F(MainWindowTest, SaveOffersAUnitNameThatCompiles) {
  Open(Write("1-settings.dfm", kTinyForm));
  Click("ToUnit1");
  EXPECT_TRUE(Find<NoticeStrip>("labNotices")->Notices().contains(QStringLiteral(
      "its file name makes no Pascal unit name (it begins with a digit): the unit is named _1_settings_rt")));
  dialogs.messages.clear();
  dialogs.answers = {Answer::Ok};
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("Main Form.pas"));
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("Main_Form.pas"));
  Click("Save1");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Main Form makes no Pascal unit name (it holds a blank), and a unit's file is named as the unit. Save the "
            "code as Main_Form.pas, or under another name.");
  const auto firstSave = std::find_if(dialogs.fileDialogs.begin(), dialogs.fileDialogs.end(),
                                      [](const auto& shown) { return shown.dialog == QStringLiteral("SaveDialog1"); });
  ASSERT_NE(firstSave, dialogs.fileDialogs.end());
  EXPECT_EQ(firstSave->fileName, Path("_1_settings_rt.pas"));  // offered at first
  EXPECT_EQ(Read(Path("Main_Form.pas")).substr(0, 16), "unit Main_Form;\r");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("Main Form.pas"))));
  // Procedures have no heading to name, and go under any name.
  dialogs.answers = {Answer::No};  // the unit is not saved again
  Click("ToProc1");
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("Main Form.pas"));
  Click("Save1");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("Main Form.pas"))));
}

// Save never writes over a file the window reads: the form file shown, its own unit (the
// companion file of To Unit) or a Pascal file picked for the uses clause, known by what they are
// on disk, through a link and in another letter case. It says why and offers NAME_rt.pas; the
// file refused stays as it was, byte for byte.
TEST_F(MainWindowTest, SaveRefusesEveryFileTheWindowReads) {
  const std::string form = Write("FORM1.DFM", kTinyForm);
  const std::string unitText = "unit Form1;\r\n\r\ninterface\r\n\r\nuses Forms;\r\n\r\nimplementation\r\nend.\r\n";
  const std::string companion = Write("FORM1.pas", unitText);
  const std::string other = Write("OTHER.PAS", "uses Other;\r\n");
  ASSERT_TRUE(QFile::link(QString::fromStdString(form), QString::fromStdString(Path("LINK.DFM"))));
  ASSERT_TRUE(QFile::link(QString::fromStdString(companion), QString::fromStdString(Path("LINK.pas"))));
  const std::string tail = ": saving the code there would replace it. Save the code as ";
  struct Case {
    std::string form;    // the form shown
    std::string target;  // where saving is asked to write
    std::string refusal;
  };
  const Case cases[] = {
      {form, form, "FORM1.DFM is the form file shown" + tail + "FORM1_rt.pas, or under another name."},
      {form, Path("form1.dfm"), "FORM1.DFM is the form file shown" + tail + "FORM1_rt.pas, or under another name."},
      {form, Path("LINK.DFM"), "FORM1.DFM is the form file shown" + tail + "FORM1_rt.pas, or under another name."},
      {form, companion,
       "FORM1.pas is the form's own unit, whose uses clause To Unit takes" + tail + "FORM1_rt.pas, or under another name."},
      {form, Path("LINK.pas"),
       "FORM1.pas is the form's own unit, whose uses clause To Unit takes" + tail + "FORM1_rt.pas, or under another name."},
      {Write("FORM2.DFM", kTinyForm), other,
       "OTHER.PAS is the Pascal file whose uses clause To Unit took" + tail + "FORM2_rt.pas, or under another name."},
  };
  for (const Case& c : cases) {
    Open(c.form);
    dialogs.answers = {Answer::No, Answer::Ok};  // the code of the last case goes; OTHER.PAS for FORM2
    dialogs.Choose(QStringLiteral("OpenDialog2"), other);
    Click("ToUnit1");
    ASSERT_FALSE(Output().empty()) << c.target;
    dialogs.messages.clear();
    dialogs.answers = {Answer::Cancel};
    dialogs.Choose(QStringLiteral("SaveDialog1"), c.target);
    Click("Save1");
    ASSERT_EQ(dialogs.messages.size(), 1u) << c.target;
    EXPECT_EQ(dialogs.messages[0].text, c.refusal);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(Caption("labPAS"), "PAS file") << c.target;
  }
  EXPECT_EQ(Read(form), kTinyForm);
  EXPECT_EQ(Read(companion), unitText);
  EXPECT_EQ(Read(other), "uses Other;\r\n");

  // OK: the dialog again, at the name offered, which is saved.
  Open(form);
  dialogs.answers = {Answer::No, Answer::Ok};
  dialogs.Choose(QStringLiteral("SaveDialog1"), form);
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("FORM1_rt.pas"));
  Click("ToUnit1");
  Click("Save1");
  EXPECT_EQ(dialogs.fileDialogs.back().fileName, Path("FORM1_rt.pas"));
  EXPECT_THAT(Read(Path("FORM1_rt.pas")), HasSubstr("unit FORM1_rt;"));
  EXPECT_EQ(Read(form), kTinyForm);
}

TEST_F(MainWindowTest, SaveBeforeGeneratingReportsTheEmptyPane) {

  Open(Write("FORM1.DFM", kTinyForm));
  const std::string path = Path("OUT.PAS");
  dialogs.Choose(QStringLiteral("SaveDialog1"), path);
  Click("Save1");
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].first, "Delphi Quarlin");
  EXPECT_EQ(dialogs.errors[0].second, "List index out of bounds: there is no generated code to save yet.");
  // Told before the dialog asks for a name.
  EXPECT_EQ(dialogs.fileDialogs.back().dialog, "OpenDialog1");

  EXPECT_EQ(Caption("labPAS"), "PAS file");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

}

// Long paths over the panes are cut in their folders, so that the file's name stays in view
// inside the caption bar at any width; the whole path is the caption's tip, and a save that
// fails leaves the caption as it was.
TEST_F(MainWindowTest, CaptionsKeepTheFileNameInViewAndTheWholePathInTheTip) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(535, 419);
  window.show();
  // Two folder names of 60 letters each make the path too long for its pane even at the widest
  // size tried, so an ellipsis is expected at every width.
  const std::string folder = "forms/" + std::string(60, 'a') + "/" + std::string(60, 'b');
  ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromStdString(folder)));
  const std::string name = "Customer order entry with a name longer than its pane.DFM";
  const std::string form = Write(folder + "/" + name, kTinyForm);
  Open(form);
  Click("ToProc1");
  EXPECT_THAT(Output(), Contains("{** Runtime Form Creation Procedure - Parsed from " + name + " **}"));
  const std::string saved = Path(folder + "/MYFORM_rt.pas");
  dialogs.Choose(QStringLiteral("SaveDialog1"), saved);
  Click("Save1");
  ASSERT_TRUE(dialogs.errors.empty());

  auto* labDFM = Find<QLabel>("labDFM");
  auto* labPAS = Find<QLabel>("labPAS");
  EXPECT_EQ(labDFM->toolTip().toStdString(), form);
  EXPECT_EQ(labPAS->toolTip().toStdString(), saved);
  // Growing widths, so that the caption has to be worked out anew on each resize from the whole
  // path. Shortening a text that was shortened before would not bring the name back.
  for (const int width : {535, 900, 1600}) {
    window.resize(width, 419);
    QApplication::processEvents();
    const QString pas = labPAS->text();
    EXPECT_TRUE(pas.endsWith(QLatin1String("/MYFORM_rt.pas"))) << width << ": " << pas.toStdString();
    EXPECT_TRUE(pas.startsWith(QLatin1String("/"))) << width << ": " << pas.toStdString();
    // U+2026 is the single ellipsis character, not three dots. Together with the two checks above
    // it means that the path is cut in its middle, between the leading slash and the file's name.
    EXPECT_TRUE(pas.contains(QChar(0x2026))) << width << ": " << pas.toStdString();
    EXPECT_TRUE(labDFM->text().endsWith(QLatin1String(".DFM"))) << width;
    // Each caption stays over its own pane.
    EXPECT_GE(labDFM->x(), 0) << width;
    EXPECT_LE(labDFM->geometry().right(), Find("listPAS")->x()) << width;
    EXPECT_GE(labPAS->x(), Find("listPAS")->x()) << width;
    EXPECT_LE(labPAS->geometry().right(), Find("Panel1")->width()) << width;
    // A name is cut only where the whole pane's width is too little for it.
    EXPECT_EQ(labDFM->text().toStdString() == name, width >= 900) << width << ": " << labDFM->text().toStdString();
  }

  // The folder does not exist, so this save fails after a file name was chosen. Tip and caption
  // have to keep naming the file that was really written last.
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("no-such-folder/OTHER.pas"));
  Click("Save1");
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(labPAS->toolTip().toStdString(), saved);
  EXPECT_TRUE(labPAS->text().endsWith(QLatin1String("/MYFORM_rt.pas")));
}

// While it lives, no file written grows beyond `bytes`, and reaching that is a write error:
// SIGXFSZ is ignored, as the program ignores it.
class FileSizeLimit {
 public:
  // signal() returns the handler it replaces, which is kept for the destructor. Ignoring comes
  // first: by default SIGXFSZ ends the process, while an ignored one lets the write fail with
  // "File too large".
  explicit FileSizeLimit(rlim_t bytes) : signal_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    // Just the soft limit is lowered. The hard limit stays as it was, since a process without
    // privileges could not raise it again afterwards.
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse: first the limit, then the handler, so that no write meets the low limit
  // with the default action in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, signal_);
  }
  // A copy would restore limit and handler when it is destroyed, ending the limit while the first
  // object still counts on it.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*signal_)(int);
  rlimit before_{};
};

// The errors of saving and of the uses clause reach the error box whole: the file, and why.
TEST_F(MainWindowTest, ErrorsNameTheFileAndTheReason) {
  Write("FORM1.pas", "unit Form1;\r\n");
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToUnit1");
  const std::string protectedFile = Write("PROTECTED.pas", "unit Protected;\r\n");
  QFile::setPermissions(QString::fromStdString(protectedFile), QFileDevice::ReadOwner);
  const std::string tooLarge = Path("LARGE.pas");
  struct Case {
    const char* what;
    std::string save;  // where to save; empty: the error of To Unit
    std::string error;
  };
  const Case cases[] = {
      {"no uses clause", "",
       "List index out of bounds: " + Path("FORM1.pas") + " has no uses clause (no line holds \"uses\")."},
      {"a missing folder", Path("missing/CODE.pas"),
       "Cannot create file " + Path("missing/CODE.pas") + ": No such file or directory."},
      {"a write-protected file", protectedFile,
       "Cannot create file " + protectedFile + ": the file is write-protected."},
      {"the file-size limit", tooLarge, "Stream write error in " + tooLarge + ": File too large."},
  };
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].second.toStdString(), cases[0].error);
  for (const Case& c : cases) {
    if (c.save.empty()) continue;
    dialogs.errors.clear();
    dialogs.Choose(QStringLiteral("SaveDialog1"), c.save);
    std::optional<FileSizeLimit> limit;
    if (c.save == tooLarge) limit.emplace(16);
    Click("Save1");
    limit.reset();
    ASSERT_EQ(dialogs.errors.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.errors[0].second.toStdString(), c.error) << c.what;
  }
}

TEST_F(MainWindowTest, ErrorEndsTheCommandAndKeepsWhatWasWritten) {
  Write("FORM1.pas", "uses\r\n  Forms,\r\n  Classes\r\n");  // the clause never ends
  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToUnit1");
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].second.toStdString(),
            "List index out of bounds: the uses clause of " + Path("FORM1.pas") + " does not end with \";\".");
  // The lines taken before the error stay in the pane, up to the last line of the companion file,
  // where the search for the semicolon ran out.
  EXPECT_THAT(Shown("listPAS"), ElementsAre("unit", "", "interface", "", "uses", "  Forms,", "  Classes"));

  // The window goes on.
  dialogs.answers = {Answer::No};
  Click("ToProc1");
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(Shown("listPAS"), Output());
  EXPECT_EQ(Output().back(), "end;");
}

TEST_F(MainWindowTest, PanesAreUpToDateWheneverADialogShows) {
  Open(Write("FORM1.DFM", kForm));
  Click("AlwaysPromptStr");
  // Two different starting values: if no question came up, the comparison below would fail instead
  // of passing on equal defaults.
  int shownWhenAsked = -1, storedWhenAsked = -2;
  // Compares, at the moment of the question, the rows the pane shows with the lines already
  // stored. A user deciding about Memo1 should see the code written so far.
  dialogs.onAsk = [&](const Message&) {
    shownWhenAsked = static_cast<int>(Shown("listPAS").size());
    storedWhenAsked = window.PascalLines().Count();
  };
  dialogs.answers = {Answer::Ok};
  Click("ToProc1");
  EXPECT_GT(storedWhenAsked, 0);
  EXPECT_EQ(shownWhenAsked, storedWhenAsked);
  EXPECT_EQ(Shown("listPAS"), Output());
}

TEST_F(MainWindowTest, LayoutFollowsTheOuterWidth) {
  window.setWindowState(Qt::WindowNoState);
  window.show();
  struct Case {
    int width, paneWidth, labDfmLeft, labPasLeft;
  };
  // The expected numbers are for the outer width, while resize() sets the inner one, so the width
  // of the frame is taken off first.
  const int frame = window.frameGeometry().width() - window.width();
  // In both cases a pane is half the outer width, rounded down, less 4: 535 gives 267 - 4 = 263,
  // and 800 gives 400 - 4 = 396. The right caption stands half the width right of the left one:
  // 111 + 267 = 378 and 178 + 400 = 578.
  for (const Case c : {Case{535, 263, 111, 378}, Case{800, 396, 178, 578}}) {
    window.resize(c.width - frame, 419);
    QApplication::processEvents();
    ASSERT_EQ(window.frameGeometry().width(), c.width);
    const QWidget* client = window.centralWidget();
    // The panels above and below are 18 pixels high each, so the panes start at 18 and are 36
    // shorter than the client area.
    EXPECT_EQ(Find("listDFM")->geometry(), QRect(0, 18, c.paneWidth, client->height() - 36)) << c.width;
    EXPECT_EQ(Find("listPAS")->geometry(), QRect(client->width() - c.paneWidth, 18, c.paneWidth, client->height() - 36))
        << c.width;
    EXPECT_EQ(Find("labDFM")->x(), c.labDfmLeft) << c.width;
    EXPECT_EQ(Find("labPAS")->x(), c.labPasLeft) << c.width;
    EXPECT_EQ(Find("Panel2")->geometry(), QRect(0, client->height() - 18, client->width(), 18)) << c.width;
  }
}

// With the picture between the panes, each caption stands near the middle of its pane, where
// the captions stand without it.
TEST_F(MainWindowTest, WithThePictureShownEachCaptionStandsNearTheMiddleOfItsPane) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(1200, 600);
  window.show();
  Click("FormView1");
  QApplication::processEvents();
  for (const auto& [pane, label] : {std::pair{"listDFM", "labDFM"}, std::pair{"listPAS", "labPAS"}}) {
    const QWidget* list = Find(pane);
    EXPECT_EQ(Find(label)->x(), list->x() + list->width() / 2 - 20) << label;
  }
}

// A line of 200 characters in each pane, scrolled to its end: its last characters are drawn

// inside the pane, and the pane scrolls no further than the line goes.
TEST_F(MainWindowTest, BothPanesScrollSidewaysToTheEndOfTheirLongestLine) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(535, 419);
  window.show();
  // In the form text, two spaces, "Caption = " and the opening quote take 13 characters, the value
  // 186 and the closing quote 1, which makes 200. The W is there to be looked for in the picture.
  const std::string caption = std::string(185, 'x') + "W";
  Open(Write("FORM1.DFM", "object Form1: TForm1\r\n  Caption = '" + caption + "'\r\n  Left = 1\r\nend\r\n"));
  Click("ToProc1");
  QApplication::processEvents();
  for (const char* name : {"listDFM", "listPAS"}) {
    auto* pane = Find<QListView>(name);
    const auto rows = Shown(name);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const std::string& line) { return line.find(caption) != std::string::npos; });
    ASSERT_NE(row, rows.end()) << name;
    const QString text = QString::fromStdString(*row);
    EXPECT_GE(text.size(), 200) << name;
    const QFontMetrics metrics(pane->font());
    // Qt's item views indent a row's text by this style margin plus one pixel. Leaving it out
    // would put the computed end of the text too far left.
    const int margin = pane->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pane) + 1;
    const QModelIndex index = pane->model()->index(static_cast<int>(row - rows.begin()), 0);

    pane->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QApplication::processEvents();
    // After scrolling, the row's left edge is negative, so adding margin and text width gives the
    // end of the text in coordinates of the viewport.
    const int end = pane->visualRect(index).left() + margin + metrics.horizontalAdvance(text);
    EXPECT_LE(end, pane->viewport()->width()) << name;
    // The other bound: at most the width of one letter may stay free on the right, so the pane
    // does not scroll on into empty space.
    EXPECT_GE(end, pane->viewport()->width() - metrics.horizontalAdvance(QLatin1Char('x'))) << name;
    // The "W" before the closing quote is drawn: dark pixels in its place.
    const QImage image = pane->viewport()->grab().toImage();
    // Measured backwards from the end: the width of "W" and all that follows it gives the left
    // edge of the letter. The rectangle is cut to the image, since pixel() must not be asked for
    // points outside it.
    const QRect w = QRect(end - metrics.horizontalAdvance(text.mid(text.lastIndexOf(QLatin1Char('W')))),
                          pane->visualRect(index).top(), metrics.horizontalAdvance(QLatin1Char('W')),
                          pane->visualRect(index).height())
                        .intersected(image.rect());
    int ink = 0;
    for (int x = w.left(); x <= w.right(); ++x)
      for (int y = w.top(); y <= w.bottom(); ++y) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    // A few dark pixels are enough to tell a drawn letter from background, whatever the exact
    // shape and smoothing of the font.
    EXPECT_GT(ink, 3) << name;
  }
}

// A drop is taken as a copy, whatever the source proposes, and refused where the source offers
// only a move, which would let it remove the user's file; a file taken opens as if picked in the
// dialog, and stays where it is.
TEST_F(MainWindowTest, ADroppedFormIsCopiedNeverMovedAndOpensAsIfPicked) {
  Write("FORM1.pas", "uses Forms;\r\n");
  const std::string path = Write("FORM1.DFM", kTinyForm);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  struct Case {
    Qt::DropActions offered;
    bool taken;
  };
  for (const Case c : {Case{Qt::MoveAction, false}, Case{Qt::CopyAction | Qt::MoveAction, true},
                       Case{Qt::CopyAction | Qt::LinkAction, true}}) {
    const auto actions = std::to_string(c.offered.toInt());
    QDragEnterEvent enter(QPoint(10, 10), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(QPoint(12, 12), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QDropEvent drop(QPointF(12, 12), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    for (const QDropEvent* event : std::initializer_list<const QDropEvent*>{&enter, &move, &drop}) {
      EXPECT_EQ(event->isAccepted(), c.taken) << actions;
      if (c.taken) {
        EXPECT_EQ(event->dropAction(), Qt::CopyAction) << actions;
      }
    }
    EXPECT_EQ(Caption("labDFM") == "FORM1.DFM", c.taken) << actions;
  }
  EXPECT_EQ(Shown("listDFM").size(), 3u);
  EXPECT_EQ(Read(path), kTinyForm);
  Click("ToUnit1");
  EXPECT_THAT(Output(), Contains("uses Forms;"));
}

// Forms dropped together are offered as a batch: each converted with the menu's options by the
// command line's batch, with its names (NAME_rt.pas beside a form, NAME.pas in a folder) and its
// rules (a file it did not write stays), and what became of each is shown.
TEST_F(MainWindowTest, FormsDroppedTogetherAreConvertedAsABatch) {
  const std::vector<std::string> forms = {Write("A.DFM", kTinyForm), Write("B.dfm", kForm),
                                          Write("NOTES.DFM", "unit Notes;\r\n")};
  Write("A_rt.pas", "my own code\r\n");  // not quarlin's: it stays, and A fails
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  QMimeData mime;
  QList<QUrl> urls;
  for (const std::string& form : forms) urls << QUrl::fromLocalFile(QString::fromStdString(form));
  mime.setUrls(urls);
  const auto dropAll = [&] {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
  };
  struct Case {
    const char* what;
    bool accept;
    const char* mode;  // the radio button of the mode
    std::string folder;  // empty: beside each form
    std::vector<std::pair<std::string, std::string>> written;  // a result and a line it holds
  };
  const Case cases[] = {
      {"cancelled", false, "batchProcedure", "", {}},
      {"beside", true, "batchProcedure", "",
       {{"B_rt.pas", "Procedure CreateForm_Form1;"}, {"A_rt.pas", "my own code"}}},
      {"into a folder", true, "batchUnit", Path("out"),
       {{"out/A.pas", "unit A;"}, {"out/B.pas", "    Lines.add('First');"}}},
  };
  Click("IncludeTH");  // the menu's options go with the batch
  for (const Case& c : cases) {
    QString listed, account;
    dialogs.onModal = [&](QDialog& shown) {
      if (shown.objectName() == "BatchDialog") {
        listed = shown.findChild<QListWidget*>(QStringLiteral("batchForms"))->item(0)->text();
        shown.findChild<QRadioButton*>(QLatin1String(c.mode))->setChecked(true);
        if (!c.folder.empty()) {
          shown.findChild<QRadioButton*>(QStringLiteral("batchIntoFolder"))->setChecked(true);
          shown.findChild<QLineEdit*>(QStringLiteral("batchFolder"))->setText(QString::fromStdString(c.folder));
        }
        if (c.accept) shown.findChild<QPushButton*>(QStringLiteral("batchConvert"))->click();
      } else {
        account = shown.findChild<QPlainTextEdit*>()->toPlainText();
      }
    };
    dialogs.modalWindows = 0;
    dropAll();
    EXPECT_EQ(listed.toStdString(), forms[0]) << c.what;
    EXPECT_EQ(dialogs.modalWindows, c.accept ? 2 : 1) << c.what;
    EXPECT_TRUE(dialogs.errors.empty()) << c.what;
    for (const auto& [file, line] : c.written) EXPECT_THAT(Read(Path(file)), HasSubstr(line)) << c.what << " " << file;
    if (!c.accept) {
      EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("B_rt.pas")))) << c.what;
      continue;
    }
    // One line a form, then the count.
    EXPECT_EQ(account.count(QLatin1String("converted ")) + account.count(QLatin1String("failed ")), 3) << c.what;
    EXPECT_TRUE(account.contains(QStringLiteral("failed %1: ").arg(QString::fromStdString(forms[2])))) << c.what;
    EXPECT_TRUE(account.contains(QLatin1String("3 files: "))) << c.what;
  }
  EXPECT_THAT(Read(Path("B_rt.pas")), HasSubstr("{ TextHeight := 13; }"));
  EXPECT_EQ(Read(Path("A_rt.pas")), "my own code\r\n");
  EXPECT_EQ(Caption("labDFM"), "DFM file");  // nothing opened in the window
}

// A form opened shows from its first line and column, wherever the last one was scrolled and
// whether or not it has as many lines; so does the code of each run.
TEST_F(MainWindowTest, EachFormAndEachRunShowFromTheirFirstLine) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(535, 300);
  window.show();
  const auto longForm = [](int buttons) {
    std::string text = "object Form1: TForm1\r\n  Caption = '" + std::string(200, 'x') + "'\r\n";
    for (int i = 0; i < buttons; ++i) text += "  object B" + std::to_string(i) + ": TButton\r\n    Left = 1\r\n  end\r\n";
    return text + "end\r\n";
  };
  const std::string first = Write("FIRST.DFM", longForm(40));
  auto* left = Find<QListView>("listDFM");
  auto* right = Find<QListView>("listPAS");
  const auto scrollAway = [&] {
    QApplication::processEvents();
    for (QListView* pane : {left, right}) {
      pane->setCurrentIndex(pane->model()->index(54, 0));
      pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
      pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
    }
    ASSERT_GT(left->verticalScrollBar()->value(), 0);
    ASSERT_GT(right->horizontalScrollBar()->value(), 0);
  };
  const auto atTop = [&](QListView* pane, const std::string& what) {
    QApplication::processEvents();
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0) << what;
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0) << what;
    EXPECT_FALSE(pane->currentIndex().isValid()) << what;
    EXPECT_TRUE(pane->selectionModel()->selectedRows().isEmpty()) << what;
  };
  for (const auto& [what, second] : {std::pair{"as long", Write("SECOND.DFM", longForm(40))},
                                     std::pair{"longer", Write("THIRD.DFM", longForm(60))}}) {
    Open(first);
    dialogs.answers = {Answer::No};
    Click("ToProc1");
    scrollAway();
    Open(second);
    atTop(left, what);
    dialogs.answers = {Answer::No};
    Click("ToProc1");
    atTop(right, what);
  }
}

// While Always Prompt asks, the question says which property it is about and on which line, and
// its component is marked in the form text, in the code written so far and in the picture.
TEST_F(MainWindowTest, AnIncludeQuestionNamesItsPropertyAndMarksItsComponent) {
  window.setWindowState(Qt::WindowNoState);
  window.resize(1200, 600);
  window.show();
  Click("FormView1");
  Open(Write("FORM1.DFM", kListsForm));
  Click("AlwaysPromptStr");
  Click("AlwaysPromptBlob");
  struct Marked {
    std::pair<int, int> form;
    std::string block;
    int picture;
  };
  std::vector<Marked> marked;
  const auto selected = [&](const char* pane) {
    QModelIndexList rows = Find<QListView>(pane)->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return rows;
  };
  dialogs.onAsk = [&](const Message&) {
    const QModelIndexList form = selected("listDFM"), code = selected("listPAS");
    marked.push_back({form.isEmpty() ? std::pair{-1, -1} : std::pair{form.front().row(), form.back().row()},
                      code.isEmpty() ? "" : code.front().data().toString().toStdString(), window.Picture().Highlighted()});
  };
  dialogs.answers = {Answer::Ok, Answer::Ok, Answer::Cancel, Answer::Ok};
  Click("ToProc1");
  ASSERT_EQ(dialogs.messages.size(), 4u);
  EXPECT_EQ(dialogs.messages[0].text, "Include the String Property of Memo1?");
  EXPECT_EQ(dialogs.messages[1].text, "Include the Binary Property of BitBtn1?");
  EXPECT_THAT(dialogs.details, ElementsAre("Lines.Strings, on line 3 of the form text",
                                           "Glyph.Data, on line 7 of the form text",
                                           "Items.Strings, on line 12 of the form text",
                                           "Lines.Strings, on line 17 of the form text"));
  const Marked expected[] = {{{1, 4}, "  with Memo1 do begin", 1},
                             {{5, 9}, "  with BitBtn1 do begin", 2},
                             {{10, 14}, "  with List1 do begin", 3},
                             {{15, 18}, "  with Memo2 do begin", 4}};
  ASSERT_EQ(marked.size(), 4u);
  for (std::size_t i = 0; i < marked.size(); ++i) {
    EXPECT_EQ(marked[i].form, expected[i].form) << i;
    EXPECT_EQ(marked[i].block, expected[i].block) << i;
    EXPECT_EQ(marked[i].picture, expected[i].picture) << i;
  }
  // The code is shown from its top once the run has ended.
  EXPECT_TRUE(selected("listPAS").isEmpty());
}

// Open, To Procedure and Save from the keyboard.
TEST_F(MainWindowTest, CtrlOF9AndCtrlSOpenGenerateAndSave) {
  window.setWindowState(Qt::WindowNoState);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  dialogs.Choose(QStringLiteral("OpenDialog1"), Write("FORM1.DFM", kTinyForm));
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Caption("labDFM"), "FORM1.DFM");
  QTest::keyClick(&window, Qt::Key_F9);
  ASSERT_FALSE(Output().empty());
  dialogs.Choose(QStringLiteral("SaveDialog1"), Path("FORM1_rt.pas"));
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_THAT(Read(Path("FORM1_rt.pas")), HasSubstr("Procedure CreateForm_Form1;"));
}

TEST_F(MainWindowTest, CtrlCCopiesTheSelectedLines) {

  Open(Write("FORM1.DFM", kTinyForm));
  Click("ToProc1");
  auto* pane = Find<QListView>("listPAS");
  // Row 3 is selected before row 0 on purpose: the clipboard has to hold the lines from top to
  // bottom, not in the order in which they were selected.
  pane->selectionModel()->select(pane->model()->index(3, 0), QItemSelectionModel::Select);
  pane->selectionModel()->select(pane->model()->index(0, 0), QItemSelectionModel::Select);
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
  // Sent directly to the pane, so the test depends neither on the focus nor on a window being
  // shown.
  QApplication::sendEvent(pane, &copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Output()[0] + "\n" + Output()[3]);
}

TEST_F(MainWindowTest, AboutHelpAndExit) {
  Click("About1");
  EXPECT_EQ(dialogs.modalWindows, 1);
  Click("Help2");
  EXPECT_THAT(dialogs.help, ElementsAre(std::pair{QStringLiteral("E:\\QUARL\\QUARL.HLP"), QStringLiteral("Contents")}));
  // The window has to be visible first; otherwise the check after Exit would hold even if the
  // command did nothing.
  window.show();
  Click("Exit1");
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace quarlin::app::testing
