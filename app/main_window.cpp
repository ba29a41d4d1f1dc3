#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "app/about_box.h"
#include "app/application.h"
#include "app/batch_window.h"
#include "app/form_view.h"
#include "app/line_list_model.h"
#include "app/list_box.h"
#include "app/notice_strip.h"
#include "app/qt_prompts.h"
#include "app/readable_colours.h"
#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_loader.h"
#include "readers/shown_text.h"
#include "generator/pas_file.h"
#include "generator/uses_import.h"
#include "preview/form_layout.h"
#include "cli/arguments.h"
#include "batch/path_checks.h"

namespace quarlin::app {

namespace {
// Pixels, for the top and the bottom bar alike. AlignControls takes it off the client height
// twice: a client area 400 high leaves 364 for the panes.
constexpr int kBarHeight = 18;

// `path` in `width` pixels: whole where it fits, else with its folders cut short in the middle
// ("/home/…/forms/MAIN_rt.pas"), so that the file name stays whole; only a name that does not
// fit alone is cut in its own middle.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  // Without a slash this is -1, so the name below starts at 0 and is the whole text.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name);
  // FitCaption may pass a negative width when the window is very narrow; it counts as 0 here.
  if (slash < 0 || nameWidth >= width) return metrics.elidedText(name, Qt::ElideMiddle, std::max(width, 0));
  // The line above has returned if the name filled the width, so at least one pixel is left for
  // the folders. With 300 pixels and a name of 120, the folders are cut to 180.
  return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width - nameWidth) + name;
}

// A caption at `place`, or further left, down to `left`, as far as its text needs to end before
// `right`; a text longer than that room is cut to it. Its width follows its text.
void FitCaption(QLabel* label, const QString& caption, int place, int left, int right) {
  // With place 380, right 500 and a text of 200 pixels, x is 300. A text of 400 would give 100, so
  // a left of 280 wins and ElidedPath cuts the text to the 220 pixels that remain.
  const int x = std::max(left, std::min(place, right - label->fontMetrics().horizontalAdvance(caption)));
  label->move(x, label->y());
  label->setText(ElidedPath(caption, label->fontMetrics(), right - x));
  label->adjustSize();
}

// The bottom strip's colour on a light window.
const QColor kStripColour(0x80, 0x00, 0x00);
// How many forms the recent-files list keeps.
constexpr int kRecentFiles = 8;

// The local files among the urls of a drag.
std::vector<std::string> LocalFiles(const QMimeData* mime) {
  std::vector<std::string> files;
  if (mime == nullptr) return files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files.push_back(ToLocal(url.toLocalFile()));
  return files;
}

// A drag the window takes: local files, which it may copy. It never takes a drop as a move,
// which would let the source remove the user's file.
bool TakeAsCopy(QDropEvent* event) {
  if (LocalFiles(event->mimeData()).empty() || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// The property an include question is about, as its line in the form text names it: its path
// ("Lines.Strings").
QString PropertyOfLine(std::string_view line) { return FromLocal(std::string(SplitPropertyLine(line).Path())); }

// An exception that calls a run off: the user cancelled the dialog for a companion file.
struct RunCalledOff {};

// Whether saving at `written` would replace the file `read`, as the command line's path checks
// tell it: the same file on disk, through links, or the same path in any letter case.
bool OneFile(const std::string& read, const std::string& written) {
  cli::PathChecks checks;
  if (!checks.Add(read, cli::PathChecks::Role::Read).empty()) return false;  // nothing is written yet
  return !checks.Add(written, cli::PathChecks::Role::Output, read).empty();
}
}  // namespace


// The generator's questions, asked through the window's dialogs.
class TfmMain::WindowPrompts final : public Prompts {
 public:
  // The window owns this object and the generator keeps using it, so the reference back to the
  // window lasts as long as it is needed.
  explicit WindowPrompts(TfmMain& window) : window_(window) {}

  // "Include all the rest" and "Leave out all the rest" answer the run's later questions here.
  Answer Ask(const Message& message) override {
    const Answer answer = rest_.Ask(message, [&] {
      window_.MarkQuestion(message);
      return window_.Ask(message);
    });
    // Only To Unit can be called off, while it looks for the companion file.
    if (message.text == questions::SaveChanges().text && answer == Answer::No && window_.mode_ == Mode::Unit)
      window_.SetOutputAside();
    return answer;
  }
  void RunStarting() override { rest_.Forget(); }
  // Cancel calls the run off: the unit is not written with the uses clause of a file picked
  // some time before, perhaps for another form.
  std::string ChooseCompanionFile() override {
    if (!window_.Execute(*window_.OpenDialog2)) throw RunCalledOff();
    window_.companionsPicked_.push_back(window_.OpenDialog2->fileName);
    return window_.OpenDialog2->fileName;
  }
  // The skeleton stands: the uses clause has been taken, and the run can no longer be called off.
  void OutputChanged() override {
    window_.DropOutputAside();
    window_.ShowOutputSoFar();
  }

 private:
  TfmMain& window_;
  RestOfRun rest_;
};

TfmMain::TfmMain(Dialogs* dialogs, QSettings* kept, QWidget* parent)
    : QMainWindow(parent),
      ownDialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>(this) : nullptr),
      dialogs_(dialogs == nullptr ? *ownDialogs_ : *dialogs),
      kept_(kept),
      prompts_(std::make_unique<WindowPrompts>(*this)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Delphi Quarlin V1.0"));
  // The restored size; where the window goes is the window system's choice.
  resize(535, 419);
  setWindowState(Qt::WindowMaximized);
  // Its colours are the palette's, so that the window reads well in any theme.
  setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13, QFont::SansSerif));
  setAcceptDrops(true);

  CreateControls();
  CreateMenu();

  OpenDialog1 =
      new TFileDialog(TFileDialog::Kind::Open, QStringLiteral("OpenDialog1"), QStringLiteral("Open Form File"),
                      QStringLiteral("Delphi or Lazarus Form File (*.DFM *.dfm *.LFM *.lfm);;All files (*)"),
                      QStringLiteral("DFM"), this);
  SaveDialog1 = new TFileDialog(TFileDialog::Kind::Save, QStringLiteral("SaveDialog1"), QStringLiteral("Save PAS File"),
                                QStringLiteral("Pascal File (*.PAS *.pas)"), QStringLiteral("PAS"), this);
  // No file the window reads is ever written over, and a unit goes only to a file named as a
  // unit can be.
  SaveDialog1->refuse = [this](const std::string& path) {
    if (std::string reason = RefusalToSave(path); !reason.empty()) return TFileDialog::Refusal{reason, OfferedSaveName()};
    return UnitNameRefusal(path);
  };
  // The Pascal file whose uses clause To Unit takes, when the form's own is not found.
  OpenDialog2 = new TFileDialog(
      TFileDialog::Kind::Open, QStringLiteral("OpenDialog2"), QStringLiteral("Open Pascal File"),
      QStringLiteral("Pascal File (*.pas *.PAS *.pp *.PP);;All files (*)"), QStringLiteral("pas"), this);

  FormCreate();
  RestoreKept();
}

// WindowPrompts is defined in this file alone, so the destructor that frees it stands here, where
// the type is complete.
TfmMain::~TfmMain() = default;

void TfmMain::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  client->installEventFilter(this);

  // Created in tab order: the right pane, the bottom bar, the top bar, the left pane.
  const QFont paneFont = PixelFont(QStringLiteral("Courier New"), 11, QFont::TypeWriter);
  const QFont barFont = PixelFont(QStringLiteral("MS Sans Serif"), 11, QFont::SansSerif);
  listPAS = new TListBox(QStringLiteral("listPAS"), 14, QAbstractItemView::ExtendedSelection, client);

  Panel2 = new QFrame(client);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setFont(barFont);
  Panel2->setGeometry(0, 0, 535, kBarHeight);
  // The bottom strip tells what the last run's code lacks; a click on it lists it all.
  labNotices = new NoticeStrip(Panel2);
  connect(labNotices, &NoticeStrip::clicked, this, [this] { RunCommand([this] { ShowAllNotices(); }); });
  ColourStrip();

  Panel1 = new QFrame(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setFont(barFont);
  Panel1->setGeometry(0, 0, 535, kBarHeight);
  labDFM = new QLabel(dfmCaption_, Panel1);
  labDFM->setObjectName(QStringLiteral("labDFM"));
  labDFM->setTextFormat(Qt::PlainText);
  labDFM->move(116, 3);
  labDFM->adjustSize();
  labPAS = new QLabel(pasCaption_, Panel1);
  labPAS->setObjectName(QStringLiteral("labPAS"));
  labPAS->setTextFormat(Qt::PlainText);
  labPAS->move(380, 3);
  labPAS->adjustSize();
  labForm = new QLabel(formViewCaption_, Panel1);
  labForm->setObjectName(QStringLiteral("labForm"));
  labForm->setTextFormat(Qt::PlainText);
  labForm->move(0, 3);
  labForm->hide();

  // The picture of the form, between the panes once View > Form Picture shows it.
  formView_ = new FormView(client);
  formView_->hide();
  connect(formView_, &FormView::componentClicked, this, [this](int component) { SelectComponentLines(component); });

  listDFM = new TListBox(QStringLiteral("listDFM"), 14, QAbstractItemView::SingleSelection, client);
  dfmModel_ = new LineListModel(dfmText_.lines, this);
  pasModel_ = new LineListModel(pasLines_, this);
  listDFM->setModel(dfmModel_);
  listPAS->setModel(pasModel_);
  for (TListBox* pane : {listDFM, listPAS}) pane->setFont(paneFont);
  listDFM->resize(148, listDFM->height());
  listPAS->resize(375, listPAS->height());
  listDFM->setFocus();
  connect(listDFM->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FormLineChosen(current.isValid() ? current.row() : -1); });
  connect(listPAS->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { CodeLineChosen(current.isValid() ? current.row() : -1); });
}

void TfmMain::CreateMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  const auto named = [](QAction* action, const char* name) {
    action->setObjectName(QLatin1String(name));
    return action;
  };
  const auto submenu = [&](auto* parent, const char* name, const QString& caption, bool enabled = true) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setEnabled(enabled);
    return std::pair{menu, named(menu->menuAction(), name)};
  };
  const auto item = [&](QMenu* menu, const char* name, const QString& caption, bool enabled = true) {
    QAction* action = named(menu->addAction(caption), name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, action] {
      // Qt has already flipped a checkable item's mark; the menu's rules set it instead.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      MenuClick(action);
    });
    return action;
  };
  const auto option = [&](QMenu* menu, const char* name, const QString& caption, bool checked, bool enabled = true) {
    QAction* action = item(menu, name, caption, enabled);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
  };

  auto [file, file1] = submenu(bar, "File1", QStringLiteral("&File"));
  m_.File1 = file1;
  m_.Open1 = item(file, "Open1", QStringLiteral("&Open DFM file"));
  m_.Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  m_.Recent1 = submenu(file, "Recent1", QStringLiteral("Open &Recent"), false).second;
  m_.Save1 = item(file, "Save1", QStringLiteral("&Save PAS file"), false);
  m_.Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  m_.Close1 = item(file, "Close1", QStringLiteral("&Close DFM file"), false);
  m_.N2 = named(file->addSeparator(), "N2");
  m_.Exit1 = item(file, "Exit1", QStringLiteral("E&xit"));

  auto [parse, parse1] = submenu(bar, "Parse1", QStringLiteral("&Parse"));
  m_.Parse1 = parse1;
  m_.ToProc1 = item(parse, "ToProc1", QStringLiteral("To &Procedure"), false);
  m_.ToProc1->setShortcut(QKeySequence(Qt::Key_F9));
  m_.ToUnit1 = item(parse, "ToUnit1", QStringLiteral("To &Unit"), false);

  auto [view, view1] = submenu(bar, "View1", QStringLiteral("&View"));
  m_.View1 = view1;
  m_.FormView1 = option(view, "FormView1", QStringLiteral("&Form Picture"), false);
  m_.FormView1->setShortcut(QKeySequence(Qt::Key_F12));

  auto [options, options1] = submenu(bar, "Options1", QStringLiteral("&Options"));
  m_.Options1 = options1;
  auto [strings, string1] = submenu(options, "String1", QStringLiteral("String Properties"), false);
  m_.String1 = string1;
  m_.IncludeStr = option(strings, "IncludeStr", QStringLiteral("&Include"), true);
  m_.UnIncludeStr = option(strings, "UnIncludeStr", QStringLiteral("&UnInclude"), false);
  m_.N4 = named(strings->addSeparator(), "N4");
  m_.AlwaysPromptStr = option(strings, "AlwaysPromptStr", QStringLiteral("Always &Prompt"), false);
  auto [blobs, blob1] = submenu(options, "Blob1", QStringLiteral("Binary Properties"), false);
  m_.Blob1 = blob1;
  m_.IncludeBlob = option(blobs, "IncludeBlob", QStringLiteral("&Include"), true);
  m_.UnIncludeBlob = option(blobs, "UnIncludeBlob", QStringLiteral("&UnInclude"), false);
  m_.N5 = named(blobs->addSeparator(), "N5");
  m_.AlwaysPromptBlob = option(blobs, "AlwaysPromptBlob", QStringLiteral("Always &Prompt"), false);
  auto [events, events1] = submenu(options, "Events1", QStringLiteral("Events"), false);
  m_.Events1 = events1;
  m_.Comment1 = option(events, "Comment1", QStringLiteral("Comment"), true);
  m_.N1 = named(options->addSeparator(), "N1");
  auto [textHeight, textHeight1] = submenu(options, "TextHeight1", QStringLiteral("TextHeight Property"), false);
  m_.TextHeight1 = textHeight1;
  m_.IncludeTH = option(textHeight, "IncludeTH", QStringLiteral("&Include as Comment"), false);
  m_.UnIncludeTH = option(textHeight, "UnIncludeTH", QStringLiteral("&UnInclude"), true);
  auto [showModal, showModal1] = submenu(options, "ShowModal1", QStringLiteral("ShowModal Line"), false);
  m_.ShowModal1 = showModal1;
  m_.IncludeSM = option(showModal, "IncludeSM", QStringLiteral("&Include"), true);
  m_.UnIncludeSM = option(showModal, "UnIncludeSM", QStringLiteral("&UnInclude"), false);
  auto [formFree, formFree1] = submenu(options, "FormFree1", QStringLiteral("Form Free Line"), false);
  m_.FormFree1 = formFree1;
  m_.IncludeFF = option(formFree, "IncludeFF", QStringLiteral("&Include"), true);
  m_.UnIncludeFF = option(formFree, "UnIncludeFF", QStringLiteral("&UnInclude"), false);
  m_.Compilable1 = option(options, "Compilable1", QStringLiteral("Compilable Code"), false, false);
  // How a text form that is not UTF-8, and a binary form's 8-bit strings, are read: chosen before
  // a form is opened, so it is never disabled.
  auto [codePages, codePage1] = submenu(options, "CodePage1", QStringLiteral("Code Page"));
  m_.CodePage1 = codePage1;
  m_.CodePageAuto = option(codePages, "CodePageAuto", QStringLiteral("&Automatic"), true);
  codePages->addSeparator();
  for (const CodePage* page : CodePages()) {
    if (IsUtf8(*page)) continue;  // what Automatic reads first
    std::string name = "CodePage";
    for (const char* c = page->name; *c != '\0'; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    QAction* action = option(codePages, name.c_str(),
                             QString::fromUtf8(page->title) + QStringLiteral(" (") + QString::fromUtf8(page->script) +
                                 QLatin1Char(')'),
                             false);
    m_.codePages.emplace_back(action, page);
  }

  auto [help, help1] = submenu(bar, "help1", QStringLiteral("&Help"));
  m_.help1 = help1;
  m_.About1 = item(help, "About1", QStringLiteral("&About"));
  m_.Help2 = item(help, "Help2", QStringLiteral("&Help on Parsing.."));

  fileItems_ = {m_.ToProc1,     m_.ToUnit1,   m_.Save1,      m_.Close1,  m_.String1,    m_.Blob1,
                m_.TextHeight1, m_.FormFree1, m_.ShowModal1, m_.Events1, m_.Compilable1};
}

void TfmMain::FormCreate() {
  // Until the window is shown its client area has no size of its own: lay it out now.
  if (layout() != nullptr) layout()->activate();
  FormResize();
}

void TfmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A new window width means new pane widths, so this goes through FormResize; a change of the
  // client area alone just needs AlignControls.
  FormResize();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  // The event is watched and not consumed: the base class decides below whether it goes on to the
  // client widget.
  if (watched == centralWidget() && event->type() == QEvent::Resize) AlignControls();
  return QMainWindow::eventFilter(watched, event);
}

void TfmMain::FormResize() {
  // Stated on the outer width, frame included, in 16-bit arithmetic.
  const qint16 outerWidth = static_cast<qint16>(frameGeometry().width());
  qint16 paneWidth = static_cast<qint16>(outerWidth / 2 - 4);
  // With the picture shown it takes half the client area, between the panes.
  if (formView_->isVisibleTo(this)) {
    const int client = centralWidget()->width();
    paneWidth = static_cast<qint16>(std::max(0, (client - client / 2 - 8) / 2));
  }
  listDFM->resize(paneWidth, listDFM->height());
  listPAS->resize(paneWidth, listPAS->height());
  const int pasLeft = listDFM->width() + 4;
  listPAS->move(pasLeft, listPAS->y());
  dfmCaptionPlace_ = listDFM->x() + listDFM->width() / 2 - 20;
  pasCaptionPlace_ = pasLeft + listPAS->width() / 2 - 20;
  AlignControls();
  // With the picture between them the panes are narrower than half the window, and the right
  // pane stands where its docking put it: its caption goes near its middle, as the others do.
  if (formView_->isVisibleTo(this)) {
    pasCaptionPlace_ = listPAS->x() + listPAS->width() / 2 - 20;
    FitCaptions();
  }
}

// Takes the pane widths as FormResize left them and sets everything else: bars at top and bottom,
// the left pane at the left edge, the right pane against the right edge.
void TfmMain::AlignControls() {
  const QSize client = centralWidget()->size();
  Panel1->setGeometry(0, 0, client.width(), kBarHeight);
  Panel2->setGeometry(0, client.height() - kBarHeight, client.width(), kBarHeight);
  labNotices->setGeometry(Panel2->contentsRect().adjusted(3, 0, -3, 0));
  const int paneHeight = std::max(0, client.height() - 2 * kBarHeight);
  listDFM->setGeometry(0, kBarHeight, listDFM->width(), paneHeight);
  listPAS->setGeometry(client.width() - listPAS->width(), kBarHeight, listPAS->width(), paneHeight);
  if (formView_->isVisibleTo(this)) {
    const int left = listDFM->width() + 4;
    // The picture gets what the panes leave. With panes of 246 in a client area of 1000 it starts
    // at 250 and is 754 - 4 - 250 = 500 wide. In a very narrow window the width stops at 0.
    formView_->setGeometry(left, kBarHeight, std::max(0, listPAS->x() - 4 - left), paneHeight);
  }
  // Comes last because the captions are fitted to the positions just set.
  FitCaptions();
}

void TfmMain::FitCaptions() {
  // A caption stands near the middle of its pane; a long one may take the whole pane's width.
  constexpr int kGap = 4;
  if (formView_->isVisibleTo(this)) {
    FitCaption(labDFM, dfmCaption_, dfmCaptionPlace_, listDFM->x() + kGap, formView_->x() - kGap);
    // Centred over the picture. A caption wider than the picture would start left of it, so the
    // place is held at the picture's left edge plus the gap.
    const int place = formView_->x() + (formView_->width() - labForm->fontMetrics().horizontalAdvance(formViewCaption_)) / 2;
    FitCaption(labForm, formViewCaption_, std::max(place, formView_->x() + kGap), formView_->x() + kGap,
               listPAS->x() - kGap);
  } else {
    FitCaption(labDFM, dfmCaption_, dfmCaptionPlace_, listDFM->x() + kGap, listPAS->x() - kGap);
  }
  FitCaption(labPAS, pasCaption_, pasCaptionPlace_, listPAS->x() + kGap, Panel1->contentsRect().right() - kGap);
}

// Keeps the uncut name in dfmCaption_, so FitCaptions can show more of it again once the window
// grows. MenuSettings also hands that text to the generator as its label, so a change here reaches
// the generator too.
void TfmMain::SetFormCaption(const QString& name, const QString& path) {
  dfmCaption_ = name;
  labDFM->setToolTip(path);
  FitCaptions();
}

void TfmMain::SetPasCaption(const QString& path) {
  pasCaption_ = path;
  labPAS->setToolTip(path);
  FitCaptions();
}

template <typename Command>
void TfmMain::RunCommand(Command&& command) {
  try {
    command();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("Unexpected error");
  }
  RefreshPanes();
  // Once per command: the panes scroll sideways to the end of their longest lines.
  for (auto [model, pane] : {std::pair{dfmModel_, listDFM}, std::pair{pasModel_, listPAS}}) {
    model->FindLongestLine();
    pane->FitWidthTo(model->LongestLine());
  }
  // A form opened, or code generated, is shown from its first line and first column.
  if (std::exchange(formFromTop_, false)) ShowFromTop(listDFM);
  if (std::exchange(codeFromTop_, false)) ShowFromTop(listPAS);
  Keep();
}

void TfmMain::ShowFromTop(QListView* pane) {
  pane->selectionModel()->clear();
  pane->scrollToTop();
  pane->horizontalScrollBar()->setValue(0);
}

void TfmMain::ReportError(const std::string& message) {
  RefreshPanes();
  // Adds the full stop itself, so messages are thrown without one, as in Save.
  dialogs_.ShowError(kApplicationTitle, FromLocal(message) + QLatin1Char('.'));
}

void TfmMain::MenuClick(QAction* sender) {
  mode_ = Mode::Procedure;
  RunCommand([&] {
    const std::array stringGroup{m_.UnIncludeStr, m_.IncludeStr, m_.AlwaysPromptStr};
    const std::array blobGroup{m_.UnIncludeBlob, m_.IncludeBlob, m_.AlwaysPromptBlob};
    const auto inGroup = [sender](const std::array<QAction*, 3>& group) {
      return std::find(group.begin(), group.end(), sender) != group.end();
    };

    if (sender == m_.Open1) Open();
    if (sender == m_.Close1) Close();
    if (sender == m_.Save1) Save();
    if (sender == m_.Exit1) close();
    if (sender == m_.ToProc1 || sender == m_.ToUnit1) {
      if (sender == m_.ToUnit1) mode_ = Mode::Unit;
      // The with-blocks are found again in what the run wrote, also when it stopped halfway.
      try {
        StartGeneration();
      } catch (...) {
        IndexBlocks();
        throw;
      }
      IndexBlocks();
    }
    if (inGroup(stringGroup)) CheckInGroup(sender, stringGroup);
    if (inGroup(blobGroup)) CheckInGroup(sender, blobGroup);
    if (sender == m_.IncludeTH || sender == m_.UnIncludeTH) FlipPair(m_.IncludeTH, m_.UnIncludeTH);
    if (sender == m_.UnIncludeSM || sender == m_.IncludeSM) FlipPair(m_.IncludeSM, m_.UnIncludeSM);
    if (sender == m_.UnIncludeFF || sender == m_.IncludeFF) FlipPair(m_.IncludeFF, m_.UnIncludeFF);
    if (sender == m_.About1) {
      RefreshPanes();
      ShowAbout(dialogs_);
    }
    if (sender == m_.Comment1) m_.Comment1->setChecked(!m_.Comment1->isChecked());
    if (sender == m_.Compilable1) m_.Compilable1->setChecked(!m_.Compilable1->isChecked());
    if (sender == m_.FormView1) ShowPicture(!m_.FormView1->isChecked());
    if (sender == m_.CodePageAuto || std::any_of(m_.codePages.begin(), m_.codePages.end(),
                                                 [sender](const auto& item) { return item.first == sender; }))
      ChooseCodePage(sender);
    if (sender == m_.Help2) dialogs_.ShowHelp(ApplicationHelpFile(), QStringLiteral("Contents"));
    for (QAction* recent : m_.recentFiles)
      if (sender == recent) OpenRecent(recent->data().toString());
  });
}

void TfmMain::Open() {
  if (!Execute(*OpenDialog1)) return;
  OpenFormFile(OpenDialog1->fileName);
}

void TfmMain::OpenFormFile(const std::string& path) {
  // Form files come from a file system that ignored letter case; so does finding them.
  const std::string file = FindFileIgnoringCase(path, Disk()).value_or(path);
  // A file that does not load leaves the window as it was, and the error box says why.
  std::string error;
  FormFileNotes notes;
  if (!LoadDFM(file, dfmText_.lines, formText_, error, TextFormOptions{ChosenCodePage()}, &notes))
    throw QuarlinError(error);
  dfmText_.page = notes.reading.page != nullptr ? notes.reading.page : &Windows1252();
  formPath_ = path;
  // The form's characters, read once for every view of them; the code shows its own in the same page.
  ShowLines(dfmText_.lines, *dfmText_.page, shownDfmLines_);
  dfmModel_->Show(ShownFormLines());
  pasModel_->SetCodePage(dfmText_.page);
  companionsPicked_.clear();
  formFromTop_ = true;
  RememberRecent(QFileInfo(FromLocal(file)).absoluteFilePath());
  ForgetForm();
  pictureStale_ = true;
  if (formView_->isVisibleTo(this)) DrawPicture();
  loadNotices_.clear();
  if (const std::string told = NotesText(notes); !told.empty())
    loadNotices_ << FromLocal(told) + QStringLiteral(" (Options > Code Page names another)");
  SaveDialog1->fileName = OfferedSaveName();
  EnableFileItems(true);
  SetFormCaption(FromLocal(FileNamePart(file)), FromLocal(file));
  // The strip tells what the loading had to say, or nothing.
  labNotices->SetNotices(loadNotices_.isEmpty() ? QString() : dfmCaption_, loadNotices_);
}

// Null means Automatic: none of the named pages is checked.
const CodePage* TfmMain::ChosenCodePage() const {
  for (const auto& [action, page] : m_.codePages)
    if (action->isChecked()) return page;
  return nullptr;
}

void TfmMain::ChooseCodePage(QAction* clicked) {
  // The marks are set before the form is read again, because OpenFormFile gets the page from them
  // through ChosenCodePage.
  m_.CodePageAuto->setChecked(clicked == m_.CodePageAuto);
  for (const auto& [action, page] : m_.codePages) action->setChecked(action == clicked);
  // The form shown is read again as the new code page reads it.
  if (!formPath_.empty()) OpenFormFile(formPath_);
}

void TfmMain::Close() {
  const Message question{MessageKind::Confirmation, Buttons::YesNo, "Are you sure you want to close this file?"};
  if (Ask(question) != Answer::Yes) return;
  EnableFileItems(false);
  SetFormCaption(QStringLiteral("DFM File"), QString());
  ForgetForm();
  formView_->Clear();
  formViewCaption_ = QStringLiteral("Form");
  FitCaptions();
  pictureStale_ = false;
  dfmText_.lines.Clear();
  dfmText_.page = &Windows1252();
  shownDfmLines_.Clear();
  dfmModel_->Show(dfmText_.lines);
  pasLines_.Clear();
  formPath_.clear();
  loadNotices_.clear();
  ClearNotices();
}

std::string TfmMain::OfferedSaveName() const {
  // Saving starts beside the form, at the name the command line gives its results there:
  // NAME.pas is the form's own hand-written unit, and a unit's name is an identifier.
  const std::string file = FindFileIgnoringCase(formPath_, Disk()).value_or(formPath_);
  return DirectoryPart(file) + ResultFileName(FileNamePart(file), true);
}

void TfmMain::Save() {
  // Told before the dialog asks for a name that nothing would be written to.
  if (pasLines_.Empty()) throw EListError("there is no generated code to save yet");
  for (;;) {
    if (!Execute(*SaveDialog1)) return;
    const TFileDialog::Refusal refusal = SaveDialog1->refuse(SaveDialog1->fileName);
    if (refusal.reason.empty()) break;
    // A dialog that took it all the same: say why, and start it again at the file offered.
    SaveDialog1->fileName = refusal.offered;
    if (Ask({MessageKind::Error, Buttons::OkCancel, RefusalText(refusal)}) != Answer::Ok) return;
  }
  SavePasFile(SaveDialog1->fileName, pasLines_);
  // The caption names the file once it holds the code; a save that fails leaves it as it was.
  SetPasCaption(FromLocal(SaveDialog1->fileName));
}

Settings TfmMain::MenuSettings() const {
  Settings settings;
  const auto inclusion = [](QAction* include, QAction* omit) {
    return include->isChecked() ? Inclusion::Include : omit->isChecked() ? Inclusion::Omit : Inclusion::Ask;
  };
  settings.strings = inclusion(m_.IncludeStr, m_.UnIncludeStr);
  settings.binary = inclusion(m_.IncludeBlob, m_.UnIncludeBlob);
  settings.events = m_.Comment1->isChecked() ? Events::Comment : Events::Assign;
  settings.textHeight = m_.IncludeTH->isChecked() ? TextHeight::Comment : TextHeight::Omit;
  settings.showModal = m_.IncludeSM->isChecked();
  settings.freeForm = m_.IncludeFF->isChecked();
  settings.compilable = m_.Compilable1->isChecked();
  settings.mode = mode_;
  settings.label = ToLocal(dfmCaption_);
  settings.formFilePath = formPath_;
  settings.reading.codePage = ChosenCodePage();
  return settings;
}

void TfmMain::StartGeneration() {
  // Code that the user kept keeps its notices; a run that fails has its error box instead, and
  // a run called off leaves the pane, and the strip, as they were.
  try {
    const Conversion run = ConvertForm(dfmText_, MenuSettings(), Disk(), *prompts_, pasLines_);
    DropOutputAside();
    if (run.kept) return;
    codeFromTop_ = true;
    ShowNotices(run);
  } catch (const RunCalledOff&) {
    PutOutputBack();
  } catch (...) {
    DropOutputAside();
    codeFromTop_ = true;
    ClearNotices();
    throw;
  }
}

void TfmMain::SetOutputAside() {
  outputScroll_ = QPoint(listPAS->horizontalScrollBar()->value(), listPAS->verticalScrollBar()->value());
  // Swapped, not moved: both lists are whole afterwards, the pane's empty.
  std::swap(outputAside_, pasLines_);
  outputIsAside_ = true;
}

void TfmMain::DropOutputAside() {
  outputAside_ = LineList();
  outputIsAside_ = false;
}

void TfmMain::PutOutputBack() {
  if (!outputIsAside_) {
    pasLines_.Clear();
    return;
  }
  std::swap(outputAside_, pasLines_);
  DropOutputAside();
  RefreshPanes();
  listPAS->doItemsLayout();
  listPAS->horizontalScrollBar()->setValue(outputScroll_.x());
  listPAS->verticalScrollBar()->setValue(outputScroll_.y());
}

void TfmMain::ShowNotices(const Conversion& run) {
  // What the code lacks first, then how the form was read.
  QStringList notices;
  if (run.ancestorParts) notices << FromLocal(kAncestorPartsNotice);
  for (const std::string& notice : run.notices) notices << FromLocal(notice);
  notices << loadNotices_;
  // A unit is saved under a name it can have: the strip says why the Save dialog offers it.
  if (mode_ == Mode::Unit)
    if (const std::string told = UnitNameNotice(formPath_, UnitNameForPath(SaveDialog1->fileName)); !told.empty())
      notices << FromLocal(told);
  labNotices->SetNotices(dfmCaption_, notices);
}

void TfmMain::ClearNotices() { labNotices->SetNotices(QString(), {}); }

void TfmMain::ShowAllNotices() {
  RefreshPanes();
  const auto dialog = MakeNoticesDialog(labNotices->Form(), labNotices->Notices(), this);
  dialogs_.ShowModal(*dialog);
}

void TfmMain::EnableFileItems(bool enabled) {
  for (QAction* item : fileItems_) item->setEnabled(enabled);
}

void TfmMain::CheckInGroup(QAction* clicked, const std::array<QAction*, 3>& group) {
  // A click on the checked item changes nothing, so the group is never left without a mark.
  if (clicked->isChecked()) return;
  for (QAction* item : group) item->setChecked(item == clicked);
}

void TfmMain::FlipPair(QAction* first, QAction* second) {
  first->setChecked(!first->isChecked());
  second->setChecked(!second->isChecked());
}

bool TfmMain::Execute(TFileDialog& dialog) {
  // A modal dialog runs its own event loop, in which the panes may be painted. The models have to
  // match the stores before that; Ask does the same.
  RefreshPanes();
  return dialogs_.Execute(dialog);
}

Answer TfmMain::Ask(const Message& message) {
  RefreshPanes();
  // An include question says which property it is about, and where it stands.
  QString detail;
  if (message.formLine >= 0 && message.formLine < dfmText_.lines.Count())
    detail = QStringLiteral("%1, on line %2 of the form text")
                 .arg(PropertyOfLine(dfmText_.lines.Get(message.formLine)))
                 .arg(message.formLine + 1);
  return dialogs_.Ask(message, detail);
}

void TfmMain::MarkQuestion(const Message& message) {
  if (message.formLine < 0 || message.formLine >= dfmText_.lines.Count()) return;
  RefreshPanes();
  if (formModel_ == nullptr) {
    try {
      formModel_ = std::make_unique<FormModel>(dfmText_.lines);
    } catch (const std::exception&) {
      return;  // the run reads the form all the same, and says what it finds
    }
  }
  // The code as it stands: the component's block is the one being written.
  IndexBlocks();
  const int component = ComponentAtFormLine(*formModel_, message.formLine);
  if (component < 0) return;
  SelectComponentLines(component);
  listDFM->scrollTo(dfmModel_->index(message.formLine, 0), QAbstractItemView::EnsureVisible);
  if (formView_->isVisibleTo(this)) MarkInPicture(component);
}

void TfmMain::RefreshPanes() {
  dfmModel_->Refresh();
  pasModel_->Refresh();
}

void TfmMain::ShowOutputSoFar() {
  pasModel_->Refresh();
  // Both calls act at once. The generator holds the thread while it runs, so a delayed layout or a
  // queued update would show the new lines too late.
  listPAS->doItemsLayout();
  listPAS->viewport()->repaint();
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(event); }

void TfmMain::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(event); }

void TfmMain::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(event)) return;
  const std::vector<std::string> files = LocalFiles(event->mimeData());
  if (files.size() == 1) OpenFile(files.front());
  else ConvertFiles(files);
}

void TfmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) ColourStrip();
}

void TfmMain::ColourStrip() {
  const QPalette window = palette();
  QPalette strip = Panel2->palette();
  strip.setColor(QPalette::WindowText,
                 Readable(kStripColour, window.color(QPalette::Window), window.color(QPalette::WindowText)));
  Panel2->setPalette(strip);
}

void TfmMain::ShowPicture(bool shown) {
  m_.FormView1->setChecked(shown);
  // Comes before the steps below because FormResize and FormLineChosen ask whether the picture is
  // visible. The drawing also has to precede FormLineChosen, which needs the form model.
  formView_->setVisible(shown);
  labForm->setVisible(shown);
  if (shown && pictureStale_) DrawPicture();
  FormResize();
  if (!shown) return;
  // What the panes' cursors stand on is marked at once.
  if (const QModelIndex current = listDFM->currentIndex(); current.isValid()) FormLineChosen(current.row());
}

void TfmMain::ForgetForm() {
  withBlocks_ = WithBlockIndex();
  formModel_.reset();
}

void TfmMain::DrawPicture() {
  pictureStale_ = false;
  formView_->Clear();
  formViewCaption_ = QStringLiteral("Form");
  // A text the picture cannot read (none of its lines) leaves it empty; the panes show it all the same.
  try {
    formModel_ = std::make_unique<FormModel>(ShownFormLines());
    FormLayout layout = LayOutForm(*formModel_);
    formViewCaption_ = FromLocal(layout.name) + QStringLiteral(": ") + FromLocal(layout.className);
    formView_->SetLayout(std::move(layout));
  } catch (const EPictureError& e) {
    formView_->Clear(FromLocal(e.what()));  // a form too large to draw: the panes still link to it
  } catch (const std::exception&) {
    formModel_.reset();
  }
  IndexBlocks();
  FitCaptions();
}

void TfmMain::IndexBlocks() {
  // Called after each run and each drawing, since a change to either the code or the form shifts
  // the lines of the blocks.
  withBlocks_ = formModel_ != nullptr ? WithBlockIndex(*formModel_, pasLines_) : WithBlockIndex();
}

void TfmMain::SelectComponentLines(int component) {
  if (formModel_ == nullptr) return;
  const auto select = [](TListBox* pane, LineSpan lines) {
    QItemSelectionModel* selection = pane->selectionModel();
    if (lines.Empty() || lines.last >= pane->model()->rowCount()) {
      selection->clearSelection();
      return;
    }
    const QModelIndex first = pane->model()->index(lines.first, 0);
    selection->select(QItemSelection(first, pane->model()->index(lines.last, 0)), QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the cursor without touching the range just selected; a plain setCurrentIndex
    // on the view could reduce it to one line.
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    pane->scrollTo(first, QAbstractItemView::PositionAtTop);
  };
  select(listDFM, FormTextLinesOf(*formModel_, component));
  select(listPAS, withBlocks_.BlockOf(component));
}

void TfmMain::FormLineChosen(int line) {
  // No model means that nothing could be drawn or that no drawing was asked for yet; -1 comes from
  // a pane without a current line.
  if (formModel_ == nullptr || !formView_->isVisibleTo(this) || line < 0) return;
  MarkInPicture(ComponentAtFormLine(*formModel_, line));
}

void TfmMain::CodeLineChosen(int line) {
  if (formModel_ == nullptr || !formView_->isVisibleTo(this) || line < 0) return;
  // A code line outside the with-blocks gives a negative component, and the mark then stays where
  // it was.
  if (const int component = withBlocks_.ComponentAtLine(line); component >= 0) MarkInPicture(component);
}

// Needs formModel_, which both callers have checked. If component 7 is not drawn and its parent 3
// is, 3 gets the mark. The climb ends at 0 at the latest, whether or not that one is drawn.
void TfmMain::MarkInPicture(int component) {
  // A component the picture does not draw (a menu's item, a control on a page not shown) is
  // marked by the nearest of its parents that it does.
  while (component > 0 && !formView_->Draws(component)) component = formModel_->Components()[component].parent;
  formView_->Highlight(component);
}

void TfmMain::ConvertFiles(const std::vector<std::string>& paths) {
  mode_ = Mode::Procedure;
  RunCommand([&] {
    RefreshPanes();
    const auto offer = MakeBatchDialog(paths, this);
    dialogs_.ShowModal(*offer);
    if (offer->result() != QDialog::Accepted) return;
    std::string account;
    {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const std::unique_ptr<TfmMain, void (*)(TfmMain*)> restore(this,
                                                                 [](TfmMain*) { QApplication::restoreOverrideCursor(); });
      account = ConvertBatch(paths, ChoiceOf(*offer), MenuSettings());
    }
    const auto results = MakeTextDialog(QStringLiteral("BatchResults"), QStringLiteral("Converted Forms"),
                                        QStringLiteral("What became of each form:"), FromLocal(account),
                                        QSize(820, 420), this);
    dialogs_.ShowModal(*results);
  });
}

TFileDialog::Refusal TfmMain::UnitNameRefusal(const std::string& path) const {
  const std::string name = UnitNameForPath(path);
  const std::string why = WhyNoUnitName(name);
  if (pasLines_.Empty() || pasLines_.Get(0).rfind("unit", 0) != 0 || why.empty()) return {};
  return {name + " makes no Pascal unit name (" + why + "), and a unit's file is named as the unit.",
          DirectoryPart(path) + MatchingUnitFileName(path)};
}

std::string TfmMain::RefusalToSave(const std::string& path) const {
  if (formPath_.empty()) return {};
  const std::string form = FindFileIgnoringCase(formPath_, Disk()).value_or(formPath_);
  const std::string companion = CompanionPath(form);
  // The files the window reads for the form shown, and what each is to the user.
  std::vector<std::pair<std::string, std::string>> read = {
      {form, FileNamePart(form) + " is the form file shown"},
      {companion, FileNamePart(companion) + " is the form's own unit, whose uses clause To Unit takes"}};
  for (const std::string& picked : companionsPicked_)
    read.emplace_back(picked, FileNamePart(picked) + " is the Pascal file whose uses clause To Unit took");
  for (const auto& [file, what] : read)
    if (OneFile(file, path)) return what + ": saving the code there would replace it.";
  return {};
}

void TfmMain::RestoreKept() {
  if (kept_ == nullptr) return;
  // A mark is taken only where the store names an item of its group; the others keep the
  // menu's start state.
  const auto group = [this](const char* key, const std::vector<QAction*>& items) {
    const QString name = kept_->value(QLatin1String(key)).toString();
    if (std::none_of(items.begin(), items.end(), [&](QAction* item) { return item->objectName() == name; })) return;
    for (QAction* item : items) item->setChecked(item->objectName() == name);
  };
  const auto flag = [this](const char* key, QAction* item) {
    if (kept_->contains(QLatin1String(key))) item->setChecked(kept_->value(QLatin1String(key)).toBool());
  };
  group("options/strings", {m_.IncludeStr, m_.UnIncludeStr, m_.AlwaysPromptStr});
  group("options/binary", {m_.IncludeBlob, m_.UnIncludeBlob, m_.AlwaysPromptBlob});
  flag("options/comment", m_.Comment1);
  group("options/textHeight", {m_.IncludeTH, m_.UnIncludeTH});
  group("options/showModal", {m_.IncludeSM, m_.UnIncludeSM});
  group("options/formFree", {m_.IncludeFF, m_.UnIncludeFF});
  flag("options/compilable", m_.Compilable1);
  group("options/codePage", CodePageItems());
  recentFiles_ = kept_->value(QStringLiteral("recentFiles")).toStringList().mid(0, kRecentFiles);
  ShowRecentFiles();
  if (kept_->value(QStringLiteral("view/formPicture")).toBool()) ShowPicture(true);
}

void TfmMain::Keep() {
  if (kept_ == nullptr) return;
  const auto checked = [](const std::vector<QAction*>& items) {
    for (QAction* item : items)
      if (item->isChecked()) return item->objectName();
    return QString();
  };
  kept_->setValue(QStringLiteral("options/strings"), checked({m_.IncludeStr, m_.UnIncludeStr, m_.AlwaysPromptStr}));
  kept_->setValue(QStringLiteral("options/binary"), checked({m_.IncludeBlob, m_.UnIncludeBlob, m_.AlwaysPromptBlob}));
  kept_->setValue(QStringLiteral("options/comment"), m_.Comment1->isChecked());
  kept_->setValue(QStringLiteral("options/textHeight"), checked({m_.IncludeTH, m_.UnIncludeTH}));
  kept_->setValue(QStringLiteral("options/showModal"), checked({m_.IncludeSM, m_.UnIncludeSM}));
  kept_->setValue(QStringLiteral("options/formFree"), checked({m_.IncludeFF, m_.UnIncludeFF}));
  kept_->setValue(QStringLiteral("options/compilable"), m_.Compilable1->isChecked());
  kept_->setValue(QStringLiteral("options/codePage"), checked(CodePageItems()));
  kept_->setValue(QStringLiteral("view/formPicture"), m_.FormView1->isChecked());
  kept_->setValue(QStringLiteral("recentFiles"), recentFiles_);
}

std::vector<QAction*> TfmMain::CodePageItems() const {
  std::vector<QAction*> items = {m_.CodePageAuto};
  for (const auto& [action, page] : m_.codePages) items.push_back(action);
  return items;
}

void TfmMain::RememberRecent(const QString& path) {
  recentFiles_.removeAll(path);
  recentFiles_.prepend(path);
  while (recentFiles_.size() > kRecentFiles) recentFiles_.removeLast();
  ShowRecentFiles();
}

void TfmMain::ShowRecentFiles() {
  QMenu* menu = m_.Recent1->menu();
  // The items are made once and reused: the one chosen is still running when the list changes.
  while (static_cast<int>(m_.recentFiles.size()) < kRecentFiles) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QStringLiteral("RecentFile%1").arg(m_.recentFiles.size() + 1));
    connect(action, &QAction::triggered, this, [this, action] { MenuClick(action); });
    m_.recentFiles.push_back(action);
  }
  menu->setToolTipsVisible(true);
  const QFontMetrics metrics(menu->font());
  for (int i = 0; i < kRecentFiles; ++i) {
    QAction* action = m_.recentFiles[i];
    const bool used = i < recentFiles_.size();
    const QString path = used ? QDir::toNativeSeparators(recentFiles_[i]) : QString();
    QString shown = metrics.elidedText(path, Qt::ElideMiddle, 480);
    action->setText(QStringLiteral("&%1 ").arg(i + 1) + shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setToolTip(path);
    action->setData(used ? recentFiles_[i] : QString());
    action->setVisible(used);
    action->setEnabled(used);
  }
  m_.Recent1->setEnabled(!recentFiles_.isEmpty());
}

void TfmMain::OpenRecent(const QString& path) {
  // A form that is gone leaves the list; opening it says so.
  if (!QFileInfo::exists(path)) {
    recentFiles_.removeAll(path);
    ShowRecentFiles();
  }
  OpenDialog1->fileName = ToLocal(path);
  OpenFormFile(ToLocal(path));
}

// The way in for dropped files and for a file named at the start. It sets the Open dialog's file
// name as a choice there would, and failures show in the error box through RunCommand.
void TfmMain::OpenFile(const std::string& path) {
  mode_ = Mode::Procedure;
  RunCommand([&] {
    OpenDialog1->fileName = path;
    OpenFormFile(path);
  });
}

}  // namespace quarlin::app
