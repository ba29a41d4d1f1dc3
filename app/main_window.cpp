#include "app/main_window.h"

#include <QAction>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/about_box.h"
#include "app/application.h"
#include "app/form_view.h"
#include "app/line_list_model.h"
#include "app/list_box.h"
#include "app/notice_strip.h"
#include "app/qt_prompts.h"
#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_loader.h"
#include "generator/pas_file.h"
#include "preview/form_layout.h"

namespace quarlin::app {

namespace {
constexpr int kBarHeight = 18;

// `path` in `width` pixels: whole where it fits, else with its folders cut short in the middle
// ("/home/…/forms/MAIN_rt.pas"), so that the file name stays whole; only a name that does not
// fit alone is cut in its own middle.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name);
  if (slash < 0 || nameWidth >= width) return metrics.elidedText(name, Qt::ElideMiddle, std::max(width, 0));
  return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width - nameWidth) + name;
}

// A caption at `place`, or further left, down to `left`, as far as its text needs to end before
// `right`; a text longer than that room is cut to it. Its width follows its text.
void FitCaption(QLabel* label, const QString& caption, int place, int left, int right) {
  const int x = std::max(left, std::min(place, right - label->fontMetrics().horizontalAdvance(caption)));
  label->move(x, label->y());
  label->setText(ElidedPath(caption, label->fontMetrics(), right - x));
  label->adjustSize();
}

QPalette WithTextColour(QPalette palette, const QColor& colour) {
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  return palette;
}
}  // namespace


// The generator's questions, asked through the window's dialogs.
class TfmMain::WindowPrompts final : public Prompts {
 public:
  explicit WindowPrompts(TfmMain& window) : window_(window) {}

  // "Include all the rest" and "Leave out all the rest" answer the run's later questions here.
  Answer Ask(const Message& message) override {
    return rest_.Ask(message, [&] { return window_.Ask(message); });
  }
  void RunStarting() override { rest_.Forget(); }
  std::string ChooseCompanionFile() override {
    window_.Execute(*window_.OpenDialog2);
    return window_.OpenDialog2->fileName;
  }
  void OutputChanged() override { window_.ShowOutputSoFar(); }

 private:
  TfmMain& window_;
  RestOfRun rest_;
};

TfmMain::TfmMain(Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent),
      ownDialogs_(dialogs == nullptr ? std::make_unique<QtDialogs>(this) : nullptr),
      dialogs_(dialogs == nullptr ? *ownDialogs_ : *dialogs),
      prompts_(std::make_unique<WindowPrompts>(*this)) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Delphi Quarlin V1.0"));
  // The restored size; where the window goes is the window system's choice.
  resize(535, 419);
  setWindowState(Qt::WindowMaximized);
  setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13, QFont::SansSerif));
  setPalette(WithTextColour(palette(), Qt::black));
  setAcceptDrops(true);

  CreateControls();
  CreateMenu();

  OpenDialog1 =
      new TFileDialog(TFileDialog::Kind::Open, QStringLiteral("OpenDialog1"), QStringLiteral("Open Form File"),
                      QStringLiteral("Delphi or Lazarus Form File (*.DFM *.dfm *.LFM *.lfm);;All files (*)"),
                      QStringLiteral("DFM"), this);
  SaveDialog1 = new TFileDialog(TFileDialog::Kind::Save, QStringLiteral("SaveDialog1"), QStringLiteral("Save PAS File"),
                                QStringLiteral("Pascal File (*.PAS *.pas)"), QStringLiteral("PAS"), this);
  // The Pascal file whose uses clause To Unit takes, when the form's own is not found.
  OpenDialog2 = new TFileDialog(
      TFileDialog::Kind::Open, QStringLiteral("OpenDialog2"), QStringLiteral("Open Pascal File"),
      QStringLiteral("Pascal File (*.pas *.PAS *.pp *.PP);;All files (*)"), QStringLiteral("pas"), this);

  FormCreate();
}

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
  Panel2->setPalette(WithTextColour(Panel2->palette(), QColor(0x80, 0x00, 0x00)));
  Panel2->setGeometry(0, 0, 535, kBarHeight);
  // The bottom strip tells what the last run's code lacks; a click on it lists it all.
  labNotices = new NoticeStrip(Panel2);
  connect(labNotices, &NoticeStrip::clicked, this, [this] { RunCommand([this] { ShowAllNotices(); }); });

  Panel1 = new QFrame(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setFont(barFont);
  Panel1->setPalette(WithTextColour(Panel1->palette(), Qt::black));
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
  formView_->setFocusPolicy(Qt::ClickFocus);
  formView_->hide();
  connect(formView_, &FormView::componentClicked, this, [this](int component) { SelectComponentLines(component); });

  listDFM = new TListBox(QStringLiteral("listDFM"), 14, QAbstractItemView::SingleSelection, client);
  dfmModel_ = new LineListModel(dfmText_.lines, this);
  pasModel_ = new LineListModel(pasLines_, this);
  listDFM->setModel(dfmModel_);
  listPAS->setModel(pasModel_);
  for (TListBox* pane : {listDFM, listPAS}) {
    pane->setFont(paneFont);
    pane->setPalette(WithTextColour(pane->palette(), Qt::black));
  }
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
  m_.Save1 = item(file, "Save1", QStringLiteral("&Save PAS file"), false);
  m_.Close1 = item(file, "Close1", QStringLiteral("&Close DFM file"), false);
  m_.N2 = named(file->addSeparator(), "N2");
  m_.Exit1 = item(file, "Exit1", QStringLiteral("E&xit"));

  auto [parse, parse1] = submenu(bar, "Parse1", QStringLiteral("&Parse"));
  m_.Parse1 = parse1;
  m_.ToProc1 = item(parse, "ToProc1", QStringLiteral("To &Procedure"), false);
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
  FormResize();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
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
}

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
    formView_->setGeometry(left, kBarHeight, std::max(0, listPAS->x() - 4 - left), paneHeight);
  }
  FitCaptions();
}

void TfmMain::FitCaptions() {
  // A caption stands near the middle of its pane; a long one may take the whole pane's width.
  constexpr int kGap = 4;
  if (formView_->isVisibleTo(this)) {
    FitCaption(labDFM, dfmCaption_, dfmCaptionPlace_, listDFM->x() + kGap, formView_->x() - kGap);
    const int place = formView_->x() + (formView_->width() - labForm->fontMetrics().horizontalAdvance(formViewCaption_)) / 2;
    FitCaption(labForm, formViewCaption_, std::max(place, formView_->x() + kGap), formView_->x() + kGap,
               listPAS->x() - kGap);
  } else {
    FitCaption(labDFM, dfmCaption_, dfmCaptionPlace_, listDFM->x() + kGap, listPAS->x() - kGap);
  }
  FitCaption(labPAS, pasCaption_, pasCaptionPlace_, listPAS->x() + kGap, Panel1->contentsRect().right() - kGap);
}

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
}

void TfmMain::ReportError(const std::string& message) {
  RefreshPanes();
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
  dfmText_.page = notes.page;
  formPath_ = path;
  ForgetForm();
  pictureStale_ = true;
  if (formView_->isVisibleTo(this)) DrawPicture();
  loadNotices_.clear();
  if (const std::string told = NotesText(notes); !told.empty())
    loadNotices_ << FromLocal(told) + QStringLiteral(" (Options > Code Page names another)");
  // Saving starts beside the form, at the name the command line gives its results there:
  // NAME.pas is the form's own hand-written unit.
  SaveDialog1->fileName = DirectoryPart(file) + std::filesystem::path(FileNamePart(file)).stem().string() + "_rt.pas";
  EnableFileItems(true);
  SetFormCaption(FromLocal(FileNamePart(file)), FromLocal(file));
  // The strip tells what the loading had to say, or nothing.
  labNotices->SetNotices(loadNotices_.isEmpty() ? QString() : dfmCaption_, loadNotices_);
}

const CodePage* TfmMain::ChosenCodePage() const {
  for (const auto& [action, page] : m_.codePages)
    if (action->isChecked()) return page;
  return nullptr;
}

void TfmMain::ChooseCodePage(QAction* clicked) {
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
  pictureStale_ = false;
  dfmText_.lines.Clear();
  pasLines_.Clear();
  formPath_.clear();
  loadNotices_.clear();
  ClearNotices();
}

void TfmMain::Save() {
  if (!Execute(*SaveDialog1)) return;
  if (pasLines_.Empty()) throw EListError("there is no generated code to save yet");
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
  // Code that the user kept keeps its notices; a run that fails has its error box instead.
  try {
    const Conversion run = ConvertForm(dfmText_, MenuSettings(), Disk(), *prompts_, pasLines_);
    if (!run.kept) ShowNotices(run);
  } catch (...) {
    ClearNotices();
    throw;
  }
}

void TfmMain::ShowNotices(const Conversion& run) {
  QStringList notices = loadNotices_;
  if (run.ancestorParts) notices << FromLocal(kAncestorPartsNotice);
  for (const std::string& notice : run.notices) notices << FromLocal(notice);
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
  if (clicked->isChecked()) return;
  for (QAction* item : group) item->setChecked(item == clicked);
}

void TfmMain::FlipPair(QAction* first, QAction* second) {
  first->setChecked(!first->isChecked());
  second->setChecked(!second->isChecked());
}

bool TfmMain::Execute(TFileDialog& dialog) {
  RefreshPanes();
  return dialogs_.Execute(dialog);
}

Answer TfmMain::Ask(const Message& message) {
  RefreshPanes();
  return dialogs_.Ask(message);
}

void TfmMain::RefreshPanes() {
  dfmModel_->Refresh();
  pasModel_->Refresh();
}

void TfmMain::ShowOutputSoFar() {
  pasModel_->Refresh();
  listPAS->doItemsLayout();
  listPAS->viewport()->repaint();
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(ToLocal(urls.front().toLocalFile()));
}

void TfmMain::ShowPicture(bool shown) {
  m_.FormView1->setChecked(shown);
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
    formModel_ = std::make_unique<FormModel>(dfmText_.lines);
    FormLayout layout = LayOutForm(*formModel_);
    formViewCaption_ = FromLocal(layout.name) + QStringLiteral(": ") + FromLocal(layout.className);
    formView_->SetLayout(std::move(layout));
  } catch (const std::exception&) {
    formModel_.reset();
  }
  IndexBlocks();
  FitCaptions();
}

void TfmMain::IndexBlocks() {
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
    selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    pane->scrollTo(first, QAbstractItemView::PositionAtTop);
  };
  select(listDFM, FormTextLinesOf(*formModel_, component));
  select(listPAS, withBlocks_.BlockOf(component));
}

void TfmMain::FormLineChosen(int line) {
  if (formModel_ == nullptr || !formView_->isVisibleTo(this) || line < 0) return;
  MarkInPicture(ComponentAtFormLine(*formModel_, line));
}

void TfmMain::CodeLineChosen(int line) {
  if (formModel_ == nullptr || !formView_->isVisibleTo(this) || line < 0) return;
  if (const int component = withBlocks_.ComponentAtLine(line); component >= 0) MarkInPicture(component);
}

void TfmMain::MarkInPicture(int component) {
  // A component the picture does not draw (a menu's item, a control on a page not shown) is
  // marked by the nearest of its parents that it does.
  while (component > 0 && !formView_->Draws(component)) component = formModel_->Components()[component].parent;
  formView_->Highlight(component);
}

void TfmMain::OpenFile(const std::string& path) {
  mode_ = Mode::Procedure;
  RunCommand([&] {
    OpenDialog1->fileName = path;
    OpenFormFile(path);
  });
}

}  // namespace quarlin::app
