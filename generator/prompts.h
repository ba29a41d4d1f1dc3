// Every question the core asks the user goes through this interface: the desktop app answers
// with message boxes and file dialogs, the command line and the tests with scripted answers.
#pragma once

#include <string>

namespace quarlin {

enum class MessageKind { Confirmation, Error };
enum class Buttons { YesNo, OkCancel };
// Closed: the box was closed without choosing a button.
enum class Answer { Yes, No, Ok, Cancel, Closed };

struct Message {
  MessageKind kind;
  Buttons buttons;
  std::string text;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal message box.
  virtual Answer Ask(const Message& message) = 0;

  // The open dialog for the companion Pascal file. Returns the dialog's file name after it
  // closes: the chosen file when confirmed; when cancelled, the file of its last confirmed use,
  // or an empty text if it was never confirmed.
  virtual std::string ChooseCompanionFile() = 0;

  // The skeleton of the generated code has been written: show the right pane as it stands.
  virtual void OutputChanged() {}
};

// The questions themselves, so that every front end and test speaks the same words.
namespace questions {
inline Message SaveChanges() { return {MessageKind::Confirmation, Buttons::YesNo, "Save Changes to Pas?"}; }
inline Message IncludeString(const std::string& object) {
  return {MessageKind::Confirmation, Buttons::OkCancel, "Include the String Property of " + object + "?"};
}
inline Message IncludeBinary(const std::string& object) {
  return {MessageKind::Confirmation, Buttons::OkCancel, "Include the Binary Property of " + object + "?"};
}
inline Message FileNotFound(const std::string& path) {
  return {MessageKind::Error, Buttons::OkCancel, "File not found: " + path};
}
}  // namespace questions

}  // namespace quarlin
