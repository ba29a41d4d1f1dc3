// Takes the pictures of the main window that the README shows: opens a form file, generates
// its unit and saves what the window shows as a PNG file; with --notices, generates its
// procedure and shows, over the window, the list of notices that a click on the bottom strip
// opens; with --picture, shows the picture of the form between the panes as well, with a control
// clicked in it and its lines selected in both panes. Run it through scripts/screenshot.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <iostream>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/form_view.h"
#include "app/main_window.h"
#include "app/readable_colours.h"

namespace {

using quarlin::Answer;
using quarlin::Message;
using quarlin::app::TFileDialog;

// Answers the window's dialogs: the open dialog with the form file, everything else declined.
class PictureDialogs final : public quarlin::app::Dialogs {
 public:
  explicit PictureDialogs(std::string form) : form_(std::move(form)) {}
  bool Execute(TFileDialog& dialog) override {
    if (dialog.objectName() != QLatin1String("OpenDialog1")) return false;
    dialog.fileName = form_;
    return true;
  }
  Answer Ask(const Message& message, const QString& = {}) override {
    std::cerr << "quarlin_screenshot: asked: " << message.text << "\n";
    return Answer::Cancel;
  }
  void ShowError(const QString&, const QString& text) override {
    std::cerr << "quarlin_screenshot: " << text.toStdString() << "\n";
    failed = true;
  }
  // Shown for its picture alone, then closed.
  void ShowModal(QDialog& window) override {
    window.show();
    QApplication::processEvents();
    modal = window.grab();
    modalTitle = window.windowTitle();
    window.hide();
  }
  void ShowHelp(const QString&, const QString&) override {}
  bool failed = false;
  QPixmap modal;
  QString modalTitle;

 private:
  std::string form_;
};

// The first line from `from` on that starts with `prefix`; -1 when there is none.
int Find(const quarlin::LineList& lines, const std::string& prefix, int from = 0) {
  for (int row = from; row < lines.Count(); ++row)
    if (lines.Get(row).rfind(prefix, 0) == 0) return row;
  return -1;
}

void SelectRows(QWidget& window, const char* pane, int first, int last) {
  auto* view = window.findChild<QAbstractItemView*>(QLatin1String(pane));
  if (first < 0 || last < first) return;
  const QModelIndex from = view->model()->index(first, 0);
  const QModelIndex to = view->model()->index(last, 0);
  view->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
  view->selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
  view->scrollToTop();
}

// `over` with `window` on it, in a plain frame under a title bar, as a window system would
// show a modal window over its owner.
QPixmap WithWindowOnTop(QPixmap over, const QPixmap& window, const QString& title) {
  constexpr int kTitle = 22;
  const QRect frame((over.width() - window.width()) / 2, (over.height() - window.height() - kTitle) / 2,
                    window.width() + 2, window.height() + kTitle + 2);
  QPainter painter(&over);
  painter.fillRect(frame, QColor(0x2B, 0x57, 0x97));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(12);
  painter.setFont(font);
  painter.drawText(frame.adjusted(8, 0, 0, 0).topLeft() + QPoint(0, 15), title);
  painter.drawPixmap(frame.left() + 1, frame.top() + kTitle + 1, window);
  return over;
}

// Saves the shot as `picture`: 0, or 1 after saying it could not be written.
int Saved(const QPixmap& shot, const char* picture) {
  if (shot.save(QString::fromLocal8Bit(picture))) return 0;
  std::cerr << "quarlin_screenshot: cannot write " << picture << "\n";
  return 1;
}

}  // namespace

// The window with the picture of the form shown, its code generated and the control `name`
// clicked in the picture.
int TakePicture(quarlin::app::TfmMain& window, PictureDialogs& dialogs, const char* formFile, const std::string& name,
                const char* picture) {
  window.resize(1560, 860);
  QApplication::processEvents();
  window.MenuClick(window.Menu().FormView1);
  window.MenuClick(window.Menu().Open1);
  window.MenuClick(window.Menu().ToProc1);
  if (dialogs.failed || window.PascalLines().Empty()) {
    std::cerr << "quarlin_screenshot: nothing was generated from " << formFile << "\n";
    return 1;
  }
  quarlin::app::FormView& view = window.Picture();
  int component = -1;
  for (const quarlin::LayoutControl& control : view.Layout().controls)
    if (control.name == name) component = control.component;
  if (component < 0) {
    std::cerr << "quarlin_screenshot: " << formFile << " shows no control " << name << "\n";
    return 1;
  }
  QApplication::processEvents();
  const QPointF at = view.CanvasPointOf(component);
  QMouseEvent press(QEvent::MouseButtonPress, at, view.Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, view.Canvas()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view.Canvas(), &press);
  QApplication::sendEvent(view.Canvas(), &release);
  // The selected lines a little below the panes' tops, so that what comes before shows too.
  for (const char* pane : {"listDFM", "listPAS"}) {
    auto* list = window.findChild<QAbstractItemView*>(QLatin1String(pane));
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty()) continue;
    int first = rows.front().row();
    for (const QModelIndex& row : rows) first = std::min(first, row.row());
    list->scrollTo(list->model()->index(std::max(0, first - 3), 0), QAbstractItemView::PositionAtTop);
  }
  window.findChild<QWidget*>(QStringLiteral("listPAS"))->setFocus();
  QApplication::processEvents();
  return Saved(window.grab(), picture);
}

int main(int argc, char** argv) {
  // --dark first: the window under a dark theme's palette.
  const bool dark = argc > 1 && std::strcmp(argv[1], "--dark") == 0;
  char** args = dark ? argv + 1 : argv;
  const int count = dark ? argc - 1 : argc;
  const bool notices = count == 4 && std::strcmp(args[1], "--notices") == 0;
  const bool withPicture = count == 5 && std::strcmp(args[1], "--picture") == 0;
  if (count != 3 && !notices && !withPicture) {
    std::cerr << "usage: quarlin_screenshot [--dark] [--notices] FORM.DFM OUT.png\n"
                 "       quarlin_screenshot [--dark] --picture FORM.DFM CONTROL OUT.png\n";
    return 2;
  }
  const char* formFile = args[withPicture ? 2 : count - 2];
  const char* picture = args[count - 1];
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  if (dark) QApplication::setPalette(quarlin::app::DarkPalette());
  PictureDialogs dialogs(formFile);
  quarlin::app::TfmMain window(&dialogs);
  window.setWindowState(Qt::WindowNoState);
  window.resize(1000, 760);
  window.show();
  QApplication::processEvents();
  if (withPicture) return TakePicture(window, dialogs, formFile, args[3], picture);

  window.MenuClick(window.Menu().Open1);
  window.MenuClick(notices ? window.Menu().ToProc1 : window.Menu().ToUnit1);
  if (dialogs.failed || window.PascalLines().Empty()) {
    std::cerr << "quarlin_screenshot: nothing was generated from " << formFile << "\n";
    return 1;
  }
  if (notices) {
    // A click on the bottom strip lists every notice.
    auto* strip = window.findChild<QLabel*>(QStringLiteral("labNotices"));
    if (strip->text().isEmpty()) {
      std::cerr << "quarlin_screenshot: " << formFile << " gives no notices\n";
      return 1;
    }
    window.findChild<QWidget*>(QStringLiteral("listDFM"))->setFocus();
    QApplication::processEvents();
    const QPixmap shown = window.grab();
    const QPointF at(10, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    QApplication::sendEvent(strip, &release);
    if (dialogs.modal.isNull()) {
      std::cerr << "quarlin_screenshot: a click on the bottom strip showed nothing\n";
      return 1;
    }
    return Saved(WithWindowOnTop(shown, dialogs.modal, dialogs.modalTitle), picture);
  }
  // The first component, on both sides: its object line, and its creation up to its block's end.
  const quarlin::LineList& form = window.FormLines();
  const int object = Find(form, "  object ");
  if (object >= 0) {
    const std::string_view header = form.Get(object);
    const std::string name(header.substr(9, header.find(':') - 9));
    SelectRows(window, "listDFM", object, object);
    const int created = Find(window.PascalLines(), "  " + name + " := ");
    SelectRows(window, "listPAS", created, Find(window.PascalLines(), "    end;", created));
  }
  window.findChild<QWidget*>(QStringLiteral("listPAS"))->setFocus();
  QApplication::processEvents();

  return Saved(window.grab(), picture);
}
