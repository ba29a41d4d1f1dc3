#include "cli/terminal_prompts.h"

#include <istream>
#include <ostream>

#include "batch/console.h"
#include "conversion/convert_form.h"

namespace quarlin::cli {

Answer TerminalPrompts::Ask(const Message& message) {
  return rest_.Ask(message, [&] { return AskTerminal(message); });
}

Answer TerminalPrompts::AskTerminal(const Message& message) {
  if (message.kind == MessageKind::Error) {
    // The only error box is a missing companion file.
    // Names and the message as a terminal may show them.
    Message shown = message;
    shown.text = Shown(message.text);
    err_ << NoCompanionWarning(Shown(subject_), shown);
    return Answer::Cancel;
  }
  const bool yesNo = message.buttons == Buttons::YesNo;
  const bool rest = message.buttons == Buttons::OkCancelRest;
  const Answer yes = yesNo ? Answer::Yes : Answer::Ok;
  const Answer no = yesNo ? Answer::No : Answer::Cancel;
  for (;;) {
    err_ << Shown(message.text) << (rest ? " [y/n/a/q] " : " [y/n] ") << std::flush;
    std::string line;
    if (answers_ == nullptr || !std::getline(*answers_, line)) {
      err_ << "\n";
      // No answer: an include question leaves its property out, and a yes-or-no question
      // gets neither, as a message box closed without a button ("Save Changes to Pas?"
      // answered No would throw the code away).
      return yesNo ? Answer::Closed : no;
    }
    const auto first = line.find_first_not_of(" \t\r");
    const char c = first == std::string::npos ? '\0' : line[first];
    if (c == 'y' || c == 'Y') return yes;
    if (c == 'n' || c == 'N') return no;
    if (rest && (c == 'a' || c == 'A')) return Answer::OkToRest;
    if (rest && (c == 'q' || c == 'Q')) return Answer::CancelToRest;
    if (rest)
      err_ << "y: include it, n: leave it out, a: include it and all the rest, q: leave it and all the rest out\n";
  }
}

}  // namespace quarlin::cli
