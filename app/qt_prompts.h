// The window's dialogs as Qt shows them: file dialogs, message boxes, the About box's modal
// loop and the help window.
#pragma once

#include <QPointer>
#include <memory>

#include "app/dialogs.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace quarlin::app {

class HelpWindow;

class QtDialogs final : public Dialogs {
 public:
  // The dialogs are shown over `owner`.
  explicit QtDialogs(QWidget* owner) : owner_(owner) {}

  bool Execute(TFileDialog& dialog) override;
  Answer Ask(const Message& message, const QString& detail = {}) override;
  void ShowError(const QString& title, const QString& text) override;
  void ShowModal(QDialog& window) override;
  void ShowHelp(const QString& helpFile, const QString& topic) override;

  // The dialogs as they are shown, not yet shown.
  static std::unique_ptr<QFileDialog> MakeFileDialog(const TFileDialog& dialog, QWidget* owner);
  static std::unique_ptr<QMessageBox> MakeMessageBox(const Message& message, QWidget* owner,
                                                     const QString& detail = {});

  static std::unique_ptr<QMessageBox> MakeErrorBox(const QString& title, const QString& text, QWidget* owner);

 private:
  QWidget* owner_;
  QPointer<HelpWindow> help_;
};

}  // namespace quarlin::app
