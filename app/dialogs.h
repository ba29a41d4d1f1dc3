// The modal windows of the desktop app, behind one interface: the window asks through it, the
// real implementation shows Qt dialogs, and tests answer from a script without a display.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "generator/prompts.h"

class QDialog;

namespace quarlin::app {

// A file dialog's settings and the file name it keeps between showings, like a dialog
// component dropped on a form: the next showing starts at that name.
class TFileDialog : public QObject {
  Q_OBJECT
 public:
  enum class Kind { Open, Save };

  TFileDialog(Kind kind, const QString& name, QString title, QString filter, QString defaultExt, QObject* owner)
      : QObject(owner), kind(kind), title(std::move(title)), filter(std::move(filter)), defaultExt(std::move(defaultExt)) {
    setObjectName(name);
  }

  const Kind kind;
  const QString title;
  // In Qt's notation, "Description (*.ext1 *.ext2)".
  const QString filter;
  // Appended to a typed name without an extension.
  const QString defaultExt;
  // The file chosen at the last confirmed showing; empty until then.
  std::string fileName;

  // Why a file chosen may not be taken (empty when it may), and the file offered in its place.
  struct Refusal {
    std::string reason;
    std::string offered;
  };
  // Asked about each file the user confirms; a refused one keeps the dialog open at the file
  // offered, after the reason is told. Unset, every file is taken.
  std::function<Refusal(const std::string& path)> refuse;
};

// What a dialog tells of a file it refuses.
inline std::string RefusalText(const TFileDialog::Refusal& refusal) {
  const std::string offered = refusal.offered.substr(refusal.offered.find_last_of('/') + 1);
  return refusal.reason + " Save the code as " + offered + ", or under another name.";
}

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows `dialog` starting at its file name. True when the user confirmed it; its fileName is
  // then the chosen path. A cancelled dialog leaves fileName as it was.
  virtual bool Execute(TFileDialog& dialog) = 0;

  // A message box: a question with a question mark titled "Confirm", or an error with a stop
  // sign titled "Error". Esc or the box's close button answer Closed, never a button's answer;
  // an include question also answers OkToRest or CancelToRest. `detail`, when not empty, stands
  // under the question (the property an include question is about, and its line).
  virtual Answer Ask(const Message& message, const QString& detail = {}) = 0;

  // The box in which an error that ended a command is reported: a stop sign and OK.
  virtual void ShowError(const QString& title, const QString& text) = 0;

  // Runs `window` modally and returns once the user has closed it.
  virtual void ShowModal(QDialog& window) = 0;

  // Shows `topic` of the help file `helpFile`.
  virtual void ShowHelp(const QString& helpFile, const QString& topic) = 0;
};

}  // namespace quarlin::app
