// Every question the core asks the user goes through this interface: the desktop app answers
// with message boxes and file dialogs, the command line and the tests with scripted answers.
#pragma once

#include <optional>
#include <string>

namespace quarlin {

enum class MessageKind { Confirmation, Error };
// OkCancelRest: OK and Cancel, and beside them the same two answers for all the rest of the run.
enum class Buttons { YesNo, OkCancel, OkCancelRest };
// Closed: the box was closed without choosing a button (Esc, or its close button).
// OkToRest, CancelToRest: OK or Cancel for this question and for every later one of the run
// that offers them; the prompts keep them (RestOfRun), so the generator only meets Ok and Cancel.
enum class Answer { Yes, No, Ok, Cancel, Closed, OkToRest, CancelToRest };

struct Message {
  MessageKind kind;
  Buttons buttons;
  std::string text;
  // The line of the form text (from 0) that an include question is about: the property line that
  // opens the string list or the binary data; -1 for a question about no line.
  int formLine = -1;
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

  // A run begins: an answer given for all the rest of the last run is forgotten.
  virtual void RunStarting() {}
};

// The answer for all the rest of a run, kept by a front end's prompts: once a question that
// offers it (Buttons::OkCancelRest) is answered OkToRest or CancelToRest, that one and every
// later one of the run get Ok or Cancel, and the user is not asked again. Forget() at the start
// of each run.
class RestOfRun {
 public:
  void Forget() { rest_.reset(); }

  // The answer to `message`: the kept one, or what `askUser()` answers.
  template <typename AskUser>
  Answer Ask(const Message& message, AskUser&& askUser) {
    if (message.buttons != Buttons::OkCancelRest) return askUser();
    if (rest_) return *rest_;
    const Answer answer = askUser();
    if (answer == Answer::OkToRest) rest_ = Answer::Ok;
    if (answer == Answer::CancelToRest) rest_ = Answer::Cancel;
    return rest_.value_or(answer);
  }

 private:
  std::optional<Answer> rest_;
};

// The questions themselves, so that every front end and test speaks the same words.
namespace questions {
inline Message SaveChanges() { return {MessageKind::Confirmation, Buttons::YesNo, "Save Changes to Pas?"}; }
inline Message IncludeString(const std::string& object) {
  return {MessageKind::Confirmation, Buttons::OkCancelRest, "Include the String Property of " + object + "?"};
}
inline Message IncludeBinary(const std::string& object) {
  return {MessageKind::Confirmation, Buttons::OkCancelRest, "Include the Binary Property of " + object + "?"};
}
inline Message FileNotFound(const std::string& path) {
  return {MessageKind::Error, Buttons::OkCancel, "File not found: " + path};
}
}  // namespace questions

}  // namespace quarlin
