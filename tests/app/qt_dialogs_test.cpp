// The window's dialogs as Qt shows them, built but not shown.
#include "app/qt_prompts.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>

#include "app/help_window.h"
#include "app_fixture.h"
#include "modal_user.h"

namespace quarlin::app::testing {
namespace {

// Whether a dialog's filter lets `name` through, its patterns taken with letter case.
bool Passes(const QFileDialog& dialog, const QString& name) {
  // Only the first filter counts. For a filter like "Pascal File (*.PAS *.pas)" the first
  // section() keeps what follows the "(", and the second cuts at the ")", leaving "*.PAS *.pas".
  // With no filters at all, value(0) is an empty string and no name passes.
  const QString filter = dialog.nameFilters().value(0);
  const QString patterns = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
  // fromWildcard() anchors the pattern, so the whole name has to match: "*.pas" takes "unit1.pas"
  // but neither "unit1.pas.bak" nor "UNIT1.PAS". A filter therefore has to list each letter case
  // it means to show.
  for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch()) return true;
  return false;
}

using QtDialogsTest = AppTest;

TEST_F(QtDialogsTest, FileDialogsCarryTheirNamesTitlesAndFilters) {
  struct Case {
    const char* name;
    const char* title;
    const char* description;
    const char* ext;
    QFileDialog::AcceptMode mode;
    QStringList passes;
    bool allFiles;  // a second filter lets every file through
  };
  const Case cases[] = {
      {"OpenDialog1", "Open Form File", "Delphi or Lazarus Form File", "DFM", QFileDialog::AcceptOpen,
       {"FORM1.DFM", "form1.dfm", "MAIN.LFM", "main.lfm"}, true},
      {"SaveDialog1", "Save PAS File", "Pascal File", "PAS", QFileDialog::AcceptSave, {"UNIT1.PAS", "unit1.pas"},
       false},
      {"OpenDialog2", "Open Pascal File", "Pascal File", "pas", QFileDialog::AcceptOpen,
       {"UNIT1.PAS", "unit1.pas", "unit1.pp"}, true},
  };
  for (const Case& c : cases) {
    const auto dialog = QtDialogs::MakeFileDialog(*Find<TFileDialog>(c.name), &window);
    EXPECT_EQ(dialog->objectName(), c.name);
    EXPECT_EQ(dialog->windowTitle(), c.title) << c.name;
    EXPECT_TRUE(dialog->nameFilters().value(0).startsWith(QLatin1String(c.description))) << c.name;
    // value(1) is an empty string when the dialog has a single filter, so the comparison is then
    // false, as the SaveDialog1 row expects.
    EXPECT_EQ(dialog->nameFilters().value(1) == "All files (*)", c.allFiles) << c.name;
    EXPECT_EQ(dialog->defaultSuffix(), c.ext) << c.name;
    EXPECT_EQ(dialog->acceptMode(), c.mode) << c.name;
    // A typed name of a missing file is returned; saving over an existing file asks first.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile) << c.name;
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite)) << c.name;
    for (const QString& name : c.passes) EXPECT_TRUE(Passes(*dialog, name)) << c.name << " " << name.toStdString();
    // Refused even where "All files (*)" is offered as well, because Passes() looks at the first
    // filter alone.
    EXPECT_FALSE(Passes(*dialog, QStringLiteral("notes.txt"))) << c.name;
  }
}

TEST_F(QtDialogsTest, FileDialogStartsAtTheFileLastChosen) {
  auto* save = Find<TFileDialog>("SaveDialog1");
  // This test never writes LAST.PAS: the dialog has to take its folder and its name from fileName
  // even for a file that need not exist.
  save->fileName = Path("LAST.PAS");
  const auto dialog = QtDialogs::MakeFileDialog(*save, &window);
  EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
  EXPECT_THAT(dialog->selectedFiles(), ::testing::ElementsAre(QString::fromStdString(Path("LAST.PAS"))));
}

// The save dialog asks the window about a file before it takes it, and before it asks whether
// to replace it: the form file shown is refused, the reason told, and the dialog stays open at
// NAME_rt.pas.
TEST_F(QtDialogsTest, TheSaveDialogRefusesAFileTheWindowReads) {
  // The form has to be open in the window before the dialog is accepted, since the refusal depends
  // on which file the window shows.
  Open(Write("FORM1.DFM", kTinyForm));
  const auto dialog = QtDialogs::MakeFileDialog(*Find<TFileDialog>("SaveDialog1"), &window);
  dialog->selectFile(QString::fromStdString(Path("FORM1.DFM")));
  QString told;
  // Has to live before accept() is called: accept() does not return while the message box is up,
  // and it is this object's timer, firing inside the box's own event loop, that answers it. The
  // text is copied before the click, which ends the box.
  const ModalUser user([&](QWidget& box) {
    told = qobject_cast<QMessageBox*>(&box)->text();
    ClickButton(box, QStringLiteral("OK"));
  });
  // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so going
  // through the base class still runs the dialog's own override.
  static_cast<QDialog*>(dialog.get())->accept();  // what its Save button does
  // Exactly one box: a question about replacing the existing FORM1.DFM would be a second modal
  // window and make this 2.
  EXPECT_EQ(user.Seen(), 1);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(told.startsWith(QLatin1String("FORM1.DFM is the form file shown: saving the code there would replace it.")))
      << told.toStdString();
  EXPECT_THAT(dialog->selectedFiles(), ::testing::ElementsAre(QString::fromStdString(Path("FORM1_rt.pas"))));
}

TEST(QtMessageBoxes, QuestionsAndErrorsLookTheirPart) {

  struct Case {
    Message message;
    const char* title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {{MessageKind::Confirmation, Buttons::YesNo, "Are you sure you want to close this file?"}, "Confirm",
       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
      {questions::IncludeString("Memo1"), "Confirm", QMessageBox::Question,
       QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::YesToAll | QMessageBox::NoToAll},
      {questions::FileNotFound("/tmp/X.pas"), "Error", QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel},
  };
  for (const Case& c : cases) {
    const auto box = QtDialogs::MakeMessageBox(c.message, nullptr);
    EXPECT_EQ(box->text().toStdString(), c.message.text);
    EXPECT_EQ(box->windowTitle(), c.title) << c.message.text;
    EXPECT_EQ(box->icon(), c.icon) << c.message.text;
    // Compares the whole set of flags, so a button too many fails as surely as a missing one.
    EXPECT_EQ(box->standardButtons(), c.buttons) << c.message.text;
  }
  const auto include = QtDialogs::MakeMessageBox(questions::IncludeBinary("Image1"), nullptr);
  // Their own access keys, beside OK's and Cancel's.
  EXPECT_EQ(include->button(QMessageBox::YesToAll)->text(), "Include &all the rest");
  EXPECT_EQ(include->button(QMessageBox::NoToAll)->text(), "&Leave out all the rest");
  // What stands under an include question, shown as it is.
  const QString detail = QStringLiteral("<b>Lines.Strings</b>, on line 5 of the form text");
  // The detail holds markup on purpose: under Qt's automatic text format "<b>" would be taken as a
  // tag and vanish from view, while plain text shows it literally.
  const auto described = QtDialogs::MakeMessageBox(questions::IncludeString("Memo1"), nullptr, detail);
  EXPECT_EQ(described->informativeText(), detail);
  EXPECT_EQ(described->textFormat(), Qt::PlainText);
  // The informative text is drawn by a label of its own inside the box, so the format is also
  // checked on the label that carries the detail.
  for (const QLabel* label : described->findChildren<QLabel*>())
    if (label->text() == detail) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }

  // Enter presses the default button, so on an include question it means OK.
  EXPECT_EQ(include->defaultButton(), include->button(QMessageBox::Ok));
  const auto error = QtDialogs::MakeErrorBox(QStringLiteral("Delphi Quarlin"), QStringLiteral("Stream write error."), nullptr);
  EXPECT_EQ(error->windowTitle(), "Delphi Quarlin");
  EXPECT_EQ(error->icon(), QMessageBox::Critical);
  EXPECT_EQ(error->standardButtons(), QMessageBox::Ok);
}

// The close question, "Save Changes to Pas?", an include question and the missing companion:
// whatever their buttons, leaving the box without one is an answer of its own, which no caller
// takes for No.
TEST(QtMessageBoxes, EscAndTheCloseButtonChooseNoButton) {
  // By Qt's own rule Esc and the close button press the escape button: Cancel where there is one,
  // otherwise a lone No. Left to that rule, the Yes/No question would answer No and the include
  // question Cancel, so these messages cover both cases.
  const Message messages[] = {
      {MessageKind::Confirmation, Buttons::YesNo, "Are you sure you want to close this file?"},
      questions::SaveChanges(),
      questions::IncludeString("Memo1"),
      questions::FileNotFound("/tmp/X.pas"),
  };
  QtDialogs dialogs(nullptr);
  for (const Message& message : messages)
    for (const WayOut way : {WayOut::Escape, WayOut::CloseButton}) {
      // A fresh user for each question, made before Ask() blocks, so that no window remembered
      // from the previous round is passed over.
      const ModalUser user([way](QWidget& box) { Leave(box, way); });
      EXPECT_EQ(dialogs.Ask(message), Answer::Closed) << message.text << ", " << Name(way);
    }
  // The buttons still give their own answers.
  const std::pair<Message, std::pair<const char*, Answer>> clicks[] = {
      {questions::SaveChanges(), {"No", Answer::No}},
      {questions::SaveChanges(), {"Yes", Answer::Yes}},
      {questions::IncludeString("Memo1"), {"OK", Answer::Ok}},
      {questions::IncludeString("Memo1"), {"Cancel", Answer::Cancel}},
      {questions::IncludeBinary("Image1"), {"Include all the rest", Answer::OkToRest}},
      {questions::IncludeBinary("Image1"), {"Leave out all the rest", Answer::CancelToRest}},
  };
  for (const auto& [message, click] : clicks) {
    // The text is captured by an initializer because C++17 does not let a lambda capture a
    // structured binding by name. If no button carries it, ClickButton() records a failure and
    // closes the box, so Ask() is not left waiting.
    const ModalUser user([text = click.first](QWidget& box) { ClickButton(box, QLatin1String(text)); });
    EXPECT_EQ(dialogs.Ask(message), click.second) << message.text << ", " << click.first;
  }
}

TEST(HelpWindow, OpensAtContentsAndCoversEveryCommandAndOption) {
  HelpWindow help;
  help.ShowTopic(QStringLiteral("E:\\QUARL\\QUARL.HLP"), QStringLiteral("Contents"));
  // The fragment is the part of the address after "#", the anchor the browser was sent to.
  EXPECT_EQ(help.Browser()->source().fragment(), "Contents");
  // The plain text of the whole loaded page, not just the part in view. Markup is gone, so a
  // phrase is found even where tags divide it.
  const QString text = help.Browser()->toPlainText();
  for (const char* topic : {"Open DFM file", "Save PAS file", "Close DFM file", "Exit", "To Procedure", "To Unit",
                            "String Properties", "Binary Properties", "Events", "TextHeight Property",
                            "ShowModal Line", "Form Free Line", "Compilable Code", "About", "uses clause",
                            "Form Picture", "Open Recent", "offered as a batch", "never writes over a file",

                            "Notices", "it takes components from an ancestor form or a frame",
                            "which no add call can take; it is left out"})
    EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
}

// The command line hands over to the app, which says so when there is no display.
TEST(DesktopStart, WithoutADisplayPointsToTheCommandLine) {
  for (const QStringList& args : {QStringList(), QStringList{QStringLiteral("--open"), QStringLiteral("A.dfm")}}) {
    QProcess quarlin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The first two name a display. The third has to go too, since it could choose a platform that
    // needs none, such as the "offscreen" used in the next test.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QLatin1String(variable));
    quarlin.setProcessEnvironment(environment);
    quarlin.start(QStringLiteral(QUARLIN_EXECUTABLE), args);
    // An assertion that ends the test, because the exit code and output below mean nothing until
    // the process has finished.
    ASSERT_TRUE(quarlin.waitForFinished());
    EXPECT_EQ(quarlin.exitCode(), 1);
    EXPECT_TRUE(quarlin.readAllStandardOutput().isEmpty());
    const QString message = QString::fromLocal8Bit(quarlin.readAllStandardError());
    // One newline means the whole message is a single line.
    EXPECT_EQ(message.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(message.contains(QLatin1String("no display"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("quarlin convert"))) << message.toStdString();
  }
}

// The app ends on a stop as the command line does, removing what it was writing beside a file.
TEST(DesktopStart, TheAppStartedByTheCommandLineEndsOnAStopAsTheCommandLineDoes) {
  QProcess quarlin;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  quarlin.setProcessEnvironment(environment);
  quarlin.start(QStringLiteral(QUARLIN_EXECUTABLE), {});
  ASSERT_TRUE(quarlin.waitForStarted());
  // Once the app has the process and holds the stops for its own thread to take.
  const std::string proc = "/proc/" + std::to_string(quarlin.processId());
  // Two conditions, both read from /proc. The exe link must name quarlin-app, which shows that the
  // process started as the command line now runs the app under the same id. Then SIGTERM must be
  // in the blocked mask, a hexadecimal number after the seven characters of "SigBlk:". Signal n is
  // bit n - 1, so SIGTERM, 15, is bit 14: a mask of 0000000000004000 passes.
  const auto ready = [&] {
    // With an error code, read_symlink() returns an empty path instead of throwing when the link
    // cannot be read, which counts as not ready yet.
    std::error_code ignored;
    if (std::filesystem::read_symlink(proc + "/exe", ignored).filename() != "quarlin-app") return false;
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    return false;
  };
  // Polls for about five seconds at most, 500 waits of 10 ms. A stop sent before the app holds
  // SIGTERM could end the process by the signal's default action, and the checks below would fail.
  for (int wait = 0; wait < 500 && !ready(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(ready());
  // On Unix terminate() sends SIGTERM.
  quarlin.terminate();
  ASSERT_TRUE(quarlin.waitForFinished());
  // NormalExit means the process left by exiting; one killed by the signal itself would be
  // reported as CrashExit.
  EXPECT_EQ(quarlin.exitStatus(), QProcess::NormalExit);
  // The shell's convention for an end by signal: 128 + 15 = 143.
  EXPECT_EQ(quarlin.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(QString::fromLocal8Bit(quarlin.readAllStandardError()).contains(QLatin1String("stopped by SIGTERM")));
}

}  // namespace
}  // namespace quarlin::app::testing
