// The main window: the form text on the left, the generated Pascal source on the right, a
// caption bar over both and the menu through which every command runs.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "files/temporary_form_text.h"
#include "readers/code_pages.h"
#include "readers/form_loader.h"
#include "conversion/convert_form.h"
#include "generator/settings.h"
#include "readers/form_text.h"
#include "support/line_list.h"
#include "model/component_lines.h"
#include "model/form_model.h"

class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QSettings;

namespace quarlin::app {

class FormView;
class LineListModel;
class NoticeStrip;
class TListBox;

// The menu's items, by the names they are known by.
struct MainMenuItems {
  QAction *File1, *Open1, *Save1, *Close1, *N2, *Exit1;
  // The forms opened last, newest first: a submenu after Open1, one item a form.
  QAction* Recent1;
  std::vector<QAction*> recentFiles;
  QAction *Parse1, *ToProc1, *ToUnit1;
  // The picture of the form, beside the panes.
  QAction *View1, *FormView1;
  QAction *Options1;
  QAction *String1, *IncludeStr, *UnIncludeStr, *N4, *AlwaysPromptStr;
  QAction *Blob1, *IncludeBlob, *UnIncludeBlob, *N5, *AlwaysPromptBlob;
  QAction *Events1, *Comment1, *N1;
  QAction *TextHeight1, *IncludeTH, *UnIncludeTH;
  QAction *ShowModal1, *IncludeSM, *UnIncludeSM;
  QAction *FormFree1, *IncludeFF, *UnIncludeFF;
  QAction *Compilable1;
  // The code page of legacy form files: Automatic, then one item a code page.
  QAction *CodePage1, *CodePageAuto;
  std::vector<std::pair<QAction*, const CodePage*>> codePages;
  QAction *help1, *About1, *Help2;
};


class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  // `dialogs` answers every modal window and must outlive the window; without it the window
  // shows Qt's dialogs. `kept`, when given, holds what the window keeps between runs (the
  // Options menu's marks, whether the picture shows, the forms opened last): the window starts
  // from it and writes each change to it; without it the window starts as the menu's defaults
  // say and keeps nothing.
  explicit TfmMain(Dialogs* dialogs = nullptr, QSettings* kept = nullptr, QWidget* parent = nullptr);
  ~TfmMain() override;

  // The one command handler of the menu; `sender` is the item chosen.
  void MenuClick(QAction* sender);
  // Opens a form file as if it had been picked in the open dialog (a drop, or the program
  // started to open one).
  void OpenFile(const std::string& path);
  // Offers the forms dropped together as a batch, with one result for each (a drop of several
  // files).
  void ConvertFiles(const std::vector<std::string>& paths);

  const MainMenuItems& Menu() const { return m_; }
  const LineList& FormLines() const { return dfmText_.lines; }
  // The form text as the left pane and the picture show it.
  const LineList& ShownFormLines() const { return shownDfmLines_.Empty() ? dfmText_.lines : shownDfmLines_; }
  const LineList& PascalLines() const { return pasLines_; }
  // The settings a run takes: the Options menu's check marks as they stand, the mode of the
  // command, the form file shown and the code page chosen.
  Settings MenuSettings() const;
  // The mode of the last command: procedure, or unit for To Unit.
  Mode RunMode() const { return mode_; }
  // The picture of the form, shown by View > Form Picture.
  FormView& Picture() const { return *formView_; }
  // The forms opened last, newest first.
  const QStringList& RecentFiles() const { return recentFiles_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class WindowPrompts;

  void CreateControls();
  void CreateMenu();
  // The bottom strip's maroon, or the nearest colour to it that reads on the palette's.
  void ColourStrip();
  // What `kept_` holds: read once at the start, written after every command.
  void RestoreKept();
  void Keep();
  void RememberRecent(const QString& path);
  void ShowRecentFiles();
  void OpenRecent(const QString& path);
  // Automatic, then the code pages, as the submenu lists them.
  std::vector<QAction*> CodePageItems() const;

  void FormCreate();
  // The panes' widths and the captions' places follow the window's outer width.
  void FormResize();
  // Docks the bars to the top and bottom and the panes to the left and right edges.
  void AlignControls();
  // The captions over the panes, each cut to the room it has at its place.
  void FitCaptions();
  // The form file's name over the left pane, its whole path in the caption's tip.
  void SetFormCaption(const QString& name, const QString& path);
  // The saved file's path over the right pane, whole in the caption's tip.
  void SetPasCaption(const QString& path);

  // Runs one command; an error it does not catch ends it and is reported.
  template <typename Command>
  void RunCommand(Command&& command);
  void ReportError(const std::string& message);

  void Open();
  void OpenFormFile(const std::string& path);
  void Close();
  void Save();
  // The reason saving at `path` is refused (it is a file the window reads), or empty.
  std::string RefusalToSave(const std::string& path) const;
  // Why the code, a unit, cannot be saved at `path`, whose name makes no unit name, and the name
  // offered instead; empty for a path it can be saved at, and for procedures.
  TFileDialog::Refusal UnitNameRefusal(const std::string& path) const;
  // Where the save dialog starts for the form shown: NAME_rt.pas beside it.
  std::string OfferedSaveName() const;
  void StartGeneration();
  // A run of To Unit whose "Save Changes to Pas?" was answered No: the code shown is kept aside
  // until the run has taken its uses clause, so that a run called off puts it back as it was.

  void SetOutputAside();
  void PutOutputBack();
  void DropOutputAside();
  // While an include question is asked: its component marked in both panes and the picture.
  void MarkQuestion(const Message& message);
  // Scrolls a pane to its first line and first column, nothing selected.
  void ShowFromTop(QListView* pane);
  // The bottom strip takes what the code of the run just ended lacks, or is emptied.
  void ShowNotices(const Conversion& run);
  void ClearNotices();
  // The window that lists every notice of the strip.
  void ShowAllNotices();
  void EnableFileItems(bool enabled);
  // The code page checked in its submenu: nullptr for Automatic.
  const CodePage* ChosenCodePage() const;
  // Checks `clicked` alone in the submenu and reads the form shown again in its code page.
  void ChooseCodePage(QAction* clicked);
  static void CheckInGroup(QAction* clicked, const std::array<QAction*, 3>& group);
  static void FlipPair(QAction* first, QAction* second);

  // The picture of the form: shown or hidden, drawn again from the form text once it shows a
  // form it has not drawn, and tied both ways to the lines of the panes.
  void ShowPicture(bool shown);
  void DrawPicture();
  void ForgetForm();
  void IndexBlocks();
  // A click on a component selects its lines in both panes; the line under either pane's
  // cursor marks its component in the picture.
  void SelectComponentLines(int component);
  void FormLineChosen(int line);
  void CodeLineChosen(int line);
  void MarkInPicture(int component);

  // The dialogs, with both panes brought up to date before each shows.
  bool Execute(TFileDialog& dialog);
  Answer Ask(const Message& message);
  void RefreshPanes();
  void ShowOutputSoFar();

  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs& dialogs_;
  QSettings* kept_;
  QStringList recentFiles_;
  // Where each load puts the form text before the left pane reads it back; the window's own.
  TemporaryFormText formText_;
  // The form file shown, as it was picked: the companion Pascal file of To Unit is beside it.
  std::string formPath_;
  // The Pascal files picked in OpenDialog2 for the form shown, whose uses clauses a run read.
  std::vector<std::string> companionsPicked_;
  // What its loading had to say (a text form read as Windows-1252), ahead of the notices of
  // each run.
  QStringList loadNotices_;
  // The captions over the panes as a whole: the form file's name, the last saved path.
  QString dfmCaption_ = QStringLiteral("DFM file");
  QString pasCaption_ = QStringLiteral("PAS file");
  // Where the captions stand while their texts fit there, near the middle of their panes.
  int dfmCaptionPlace_ = 116;
  int pasCaptionPlace_ = 380;

  FormText dfmText_;
  LineList pasLines_;
  // The form text as the user sees it: its characters in UTF-8, read in the page it was read in
  // (dfmText_.page, that of the 8-bit strings of both panes' lines) once at each load; empty where
  // the form text shows as it is.
  LineList shownDfmLines_;
  // The code of the right pane while a run that may be called off has taken its place, and
  // where the pane was scrolled.
  LineList outputAside_;
  bool outputIsAside_ = false;
  QPoint outputScroll_;
  // The panes to be shown from their tops once the command has ended: a form opened, code
  // generated.
  bool formFromTop_ = false;
  bool codeFromTop_ = false;
  MainMenuItems m_{};
  Mode mode_ = Mode::Procedure;
  std::unique_ptr<WindowPrompts> prompts_;
  // The form text as the picture and the links between the panes read it; rebuilt at each load
  // once the picture shows, and the with-blocks of the code after each run.
  std::unique_ptr<FormModel> formModel_;
  WithBlockIndex withBlocks_;
  bool pictureStale_ = false;

  QFrame* Panel1 = nullptr;
  QLabel* labDFM = nullptr;
  QLabel* labPAS = nullptr;
  QFrame* Panel2 = nullptr;
  NoticeStrip* labNotices = nullptr;
  TListBox* listDFM = nullptr;
  TListBox* listPAS = nullptr;
  FormView* formView_ = nullptr;
  QLabel* labForm = nullptr;
  QString formViewCaption_ = QStringLiteral("Form");
  LineListModel* dfmModel_ = nullptr;
  LineListModel* pasModel_ = nullptr;
  TFileDialog* OpenDialog1 = nullptr;
  TFileDialog* SaveDialog1 = nullptr;
  TFileDialog* OpenDialog2 = nullptr;
  // The file-dependent items, in the order in which they are switched.
  std::array<QAction*, 11> fileItems_{};
};

}  // namespace quarlin::app
