// Takes the picture of the main window that the README shows: opens a form file, generates
// its unit and saves what the window shows as a PNG file. Run it through scripts/screenshot.
#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPixmap>
#include <iostream>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_window.h"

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
  Answer Ask(const Message& message) override {
    std::cerr << "quarlin_screenshot: asked: " << message.text << "\n";
    return Answer::Cancel;
  }
  void ShowError(const QString&, const QString& text) override {
    std::cerr << "quarlin_screenshot: " << text.toStdString() << "\n";
    failed = true;
  }
  void ShowModal(QDialog&) override {}
  void ShowHelp(const QString&, const QString&) override {}
  bool failed = false;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quarlin_screenshot FORM.DFM OUT.png\n";
    return 2;
  }
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  PictureDialogs dialogs(argv[1]);
  quarlin::app::TfmMain window(&dialogs);
  window.setWindowState(Qt::WindowNoState);
  window.resize(1000, 760);
  window.show();
  QApplication::processEvents();

  window.MenuClick(window.Menu().Open1);
  window.MenuClick(window.Menu().ToUnit1);
  if (dialogs.failed || window.PascalLines().Empty()) {
    std::cerr << "quarlin_screenshot: nothing was generated from " << argv[1] << "\n";
    return 1;
  }
  // The first component, on both sides: its object line, and its creation up to its block's end.
  const quarlin::LineList& form = window.FormLines();
  const int object = Find(form, "  object ");
  if (object >= 0) {
    const std::string& header = form.Get(object);
    const std::string name = header.substr(9, header.find(':') - 9);
    SelectRows(window, "listDFM", object, object);
    const int created = Find(window.PascalLines(), "  " + name + " := ");
    SelectRows(window, "listPAS", created, Find(window.PascalLines(), "    end;", created));
  }
  window.findChild<QWidget*>(QStringLiteral("listPAS"))->setFocus();
  QApplication::processEvents();

  if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
    std::cerr << "quarlin_screenshot: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
