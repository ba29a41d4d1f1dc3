#include "app/qt_prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/application.h"
#include "app/help_window.h"

namespace quarlin::app {

namespace {

// A message box that Esc and the title bar's close button leave without an answer. Qt's own box
// takes them for its No or Cancel button, and "Save Changes to Pas?" answered No throws the
// right pane's code away: closing the box must never choose for the user.
class QuestionBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();  // no button: exec() returns NoButton
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

// A file dialog that asks its TFileDialog about each file confirmed before it takes it, and
// before it asks whether to replace it: a refused one is told and the dialog stays open at the
// file offered instead.
class CheckingFileDialog final : public QFileDialog {
 public:
  CheckingFileDialog(const TFileDialog& settings, QWidget* owner)
      : QFileDialog(owner, settings.title, QString(), settings.filter), refuse_(settings.refuse) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (refuse_ && !files.isEmpty()) {
      const TFileDialog::Refusal refusal = refuse_(ToLocal(files.front()));
      if (!refusal.reason.empty()) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), FromLocal(RefusalText(refusal)), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        const QFileInfo offered(FromLocal(refusal.offered));
        setDirectory(offered.absolutePath());
        selectFile(offered.fileName());
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  std::function<TFileDialog::Refusal(const std::string&)> refuse_;
};

}  // namespace

std::unique_ptr<QFileDialog> QtDialogs::MakeFileDialog(const TFileDialog& dialog, QWidget* owner) {
  auto fileDialog = std::make_unique<CheckingFileDialog>(dialog, owner);
  fileDialog->setObjectName(dialog.objectName());
  // Qt's own dialog: its filters ignore letter case, and it behaves the same everywhere.
  fileDialog->setOption(QFileDialog::DontUseNativeDialog);
  // A typed name of a file that does not exist is returned all the same; saving over an
  // existing file asks first.
  fileDialog->setFileMode(QFileDialog::AnyFile);
  if (dialog.kind == TFileDialog::Kind::Save) {
    fileDialog->setAcceptMode(QFileDialog::AcceptSave);
  } else {
    fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
  }
  fileDialog->setDefaultSuffix(dialog.defaultExt);
  if (!dialog.fileName.empty()) {
    const QFileInfo last(FromLocal(dialog.fileName));
    fileDialog->setDirectory(last.absolutePath());
    fileDialog->selectFile(last.fileName());
  }
  return std::unique_ptr<QFileDialog>(std::move(fileDialog));
}

bool QtDialogs::Execute(TFileDialog& dialog) {
  const auto fileDialog = MakeFileDialog(dialog, owner_);
  if (fileDialog->exec() != QDialog::Accepted || fileDialog->selectedFiles().isEmpty()) return false;
  dialog.fileName = ToLocal(fileDialog->selectedFiles().front());
  return true;
}

std::unique_ptr<QMessageBox> QtDialogs::MakeMessageBox(const Message& message, QWidget* owner, const QString& detail) {
  const bool question = message.kind == MessageKind::Confirmation;
  QMessageBox::StandardButtons buttons =
      message.buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok | QMessageBox::Cancel;
  // The answers for all the rest of the run stand on Qt's "to all" buttons.
  const bool rest = message.buttons == Buttons::OkCancelRest;
  if (rest) buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
  auto box = std::make_unique<QuestionBox>(question ? QMessageBox::Question : QMessageBox::Critical,
                                           question ? QStringLiteral("Confirm") : QStringLiteral("Error"),
                                           QString::fromStdString(message.text), buttons, owner);
  if (rest) {
    box->button(QMessageBox::YesToAll)->setText(QStringLiteral("Include &all the rest"));
    box->button(QMessageBox::NoToAll)->setText(QStringLiteral("&Leave out all the rest"));
  }
  // Names from the form file are shown as they are, never read as markup.
  box->setTextFormat(Qt::PlainText);
  if (!detail.isEmpty()) {
    box->setInformativeText(detail);
    for (QLabel* label : box->findChildren<QLabel*>())
      if (label->text() == detail) label->setTextFormat(Qt::PlainText);
  }

  box->setDefaultButton(message.buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
  return std::unique_ptr<QMessageBox>(std::move(box));
}

Answer QtDialogs::Ask(const Message& message, const QString& detail) {
  switch (MakeMessageBox(message, owner_, detail)->exec()) {

    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    case QMessageBox::YesToAll:
      return Answer::OkToRest;
    case QMessageBox::NoToAll:
      return Answer::CancelToRest;
    default:  // Esc, or the title bar's close button
      return Answer::Closed;
  }
}

std::unique_ptr<QMessageBox> QtDialogs::MakeErrorBox(const QString& title, const QString& text, QWidget* owner) {
  return std::make_unique<QMessageBox>(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
}

void QtDialogs::ShowError(const QString& title, const QString& text) { MakeErrorBox(title, text, owner_)->exec(); }

void QtDialogs::ShowModal(QDialog& window) { window.exec(); }

void QtDialogs::ShowHelp(const QString& helpFile, const QString& topic) {
  if (help_.isNull()) help_ = new HelpWindow(owner_);
  help_->ShowTopic(helpFile, topic);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

}  // namespace quarlin::app
