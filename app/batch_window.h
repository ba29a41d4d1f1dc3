// Forms dropped on the window together: offered as a batch, each converted with the options
// of the menu by the command line's own batch (its names, its rules, one result per form), and
// the batch's account of each form shown afterwards.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "generator/settings.h"

class QDialog;
class QWidget;

namespace quarlin {
struct CodePage;
}

namespace quarlin::app {

struct BatchChoice {
  Mode mode = Mode::Procedure;
  // The folder the code goes into as NAME.pas; empty for NAME_rt.pas beside each form.
  std::string folder;
};

// The window that offers `forms` as a batch, to be shown modally: To Procedure or To Unit, beside
// each form or into a folder. Accepted, it holds the user's choice (ChoiceOf).
std::unique_ptr<QDialog> MakeBatchDialog(const std::vector<std::string>& forms, QWidget* owner);
BatchChoice ChoiceOf(const QDialog& dialog);

// Converts `forms` as the command line's batch does with the options `options` (their code page
// among them), going on after a failure, and returns its account: a line for each form (converted
// into which file, or failed and why), its warnings and the count. A batch the command line would
// refuse to start (two forms writing one file, a file read that would be written) raises
// QuarlinError with its reason.
std::string ConvertBatch(const std::vector<std::string>& forms, const BatchChoice& choice, const Settings& options);

}  // namespace quarlin::app
