/*
 * Offers dropped forms as a batch, reads the user's choice back from the dialog, and converts the
 * forms by calling the command line's batch inside this process. A caller shows the dialog, calls
 * ChoiceOf once it is accepted, and hands the result to ConvertBatch. The object names given to
 * the widgets are the only link between building the dialog and reading it, so a name changed in
 * one place must change in the other.
 */
#include "app/batch_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <sstream>

#include "app/application.h"
#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/quarlin_cli.h"

namespace quarlin::app {

namespace {
// Returns the widget with its own type, so that it can be created, named and stored or added in
// one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}
}  // namespace

// The widgets start without a parent and get one when their layout belongs to a widget, so they
// are deleted with the dialog. The caller holds the dialog itself and must release it before
// `owner` is destroyed, since Qt deletes the children of a destroyed widget.
std::unique_ptr<QDialog> MakeBatchDialog(const std::vector<std::string>& forms, QWidget* owner) {
  auto dialog = std::make_unique<QDialog>(owner);
  QDialog* window = dialog.get();
  window->setObjectName(QStringLiteral("BatchDialog"));
  window->setWindowTitle(QStringLiteral("Convert Forms"));
  auto* layout = new QVBoxLayout(window);
  auto* heading = new QLabel(
      QStringLiteral("%1 files were dropped on the window. Convert each form with the options of the menu:")
          .arg(forms.size()));
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* list = Named(new QListWidget, "batchForms");
  for (const std::string& form : forms) list->addItem(FromLocal(form));
  layout->addWidget(list);

  // Radio buttons under one parent exclude each other. The two group boxes therefore keep the mode
  // and the place as independent choices.
  auto* generate = new QGroupBox(QStringLiteral("Generate"));
  auto* generateRows = new QHBoxLayout(generate);
  auto* procedure = Named(new QRadioButton(QStringLiteral("To &Procedure")), "batchProcedure");
  procedure->setChecked(true);
  generateRows->addWidget(procedure);
  generateRows->addWidget(Named(new QRadioButton(QStringLiteral("To &Unit")), "batchUnit"));
  generateRows->addStretch();
  layout->addWidget(generate);

  auto* place = new QGroupBox(QStringLiteral("Save the code"));
  auto* placeRows = new QVBoxLayout(place);
  auto* beside = Named(new QRadioButton(QStringLiteral("&Beside each form, as NAME_rt.pas")), "batchBeside");
  beside->setChecked(true);
  placeRows->addWidget(beside);
  auto* folderRow = new QHBoxLayout;
  auto* into = Named(new QRadioButton(QStringLiteral("&Into the folder, as NAME.pas:")), "batchIntoFolder");
  folderRow->addWidget(into);
  auto* folder = Named(new QLineEdit, "batchFolder");
  folderRow->addWidget(folder, 1);
  auto* browse = Named(new QPushButton(QStringLiteral("Bro&wse...")), "batchBrowse");
  folderRow->addWidget(browse);
  placeRows->addLayout(folderRow);
  layout->addWidget(place);

  auto* rules = new QLabel(QStringLiteral(
      "A file at a result's place that Delphi Quarlin did not write stays as it is, and its form fails. A batch asks "
      "nothing: what Always Prompt would ask about is left out."));
  rules->setTextFormat(Qt::PlainText);
  rules->setWordWrap(true);
  layout->addWidget(rules);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  QPushButton* convert = Named(buttons->addButton(QStringLiteral("&Convert"), QDialogButtonBox::AcceptRole),
                               "batchConvert");
  convert->setDefault(true);
  layout->addWidget(buttons);

  // Into a folder needs one.
  const auto update = [=] { convert->setEnabled(!into->isChecked() || !folder->text().trimmed().isEmpty()); };
  // No first call is needed: Beside starts checked, so Convert starts enabled.
  QObject::connect(into, &QRadioButton::toggled, window, update);
  QObject::connect(folder, &QLineEdit::textChanged, window, update);
  // textEdited reports typing only, not setText, so the Browse handler has to check the button
  // itself.
  QObject::connect(folder, &QLineEdit::textEdited, window, [=] { into->setChecked(true); });
  // The capture by value copies `forms` too, so the handler doesn't depend on the caller's vector
  // after this function returns.
  QObject::connect(browse, &QPushButton::clicked, window, [=] {
    // With no folder typed, browsing starts at the first form's: /work/a/Main.dfm gives /work/a.
    const QString start = folder->text().isEmpty() && !forms.empty()
                              ? QFileInfo(FromLocal(forms.front())).absolutePath()
                              : folder->text();
    const QString chosen = QFileDialog::getExistingDirectory(window, QStringLiteral("Folder for the Code"), start);
    if (chosen.isEmpty()) return;
    folder->setText(chosen);
    into->setChecked(true);

  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, window, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
  window->resize(620, 420);
  return dialog;
}

// Needs a dialog made by MakeBatchDialog, because the widgets found by name are used without a
// null check. Text in the folder line counts only while Into is checked; otherwise the folder
// stays empty, which means beside each form.
BatchChoice ChoiceOf(const QDialog& dialog) {
  BatchChoice choice;
  if (dialog.findChild<QRadioButton*>(QStringLiteral("batchUnit"))->isChecked()) choice.mode = Mode::Unit;
  if (dialog.findChild<QRadioButton*>(QStringLiteral("batchIntoFolder"))->isChecked())
    choice.folder = ToLocal(dialog.findChild<QLineEdit*>(QStringLiteral("batchFolder"))->text().trimmed());
  return choice;
}

std::string ConvertBatch(const std::vector<std::string>& forms, const BatchChoice& choice, const Settings& options) {
  cli::CommandLine command;
  command.command = "convert";
  command.inputs = forms;
  if (!choice.folder.empty()) command.outDir = choice.folder;
  command.keepGoing = true;
  // The batch names each form and finds its companion file itself.
  command.settings = options;
  // These lines must follow the copy of `options`, which would overwrite them. The values cleared
  // belong to a single form and can't hold for a whole batch.
  command.settings.mode = choice.mode;
  command.settings.label.reset();
  command.settings.formFilePath.clear();
  command.settings.usesFile.clear();
  // Input is empty, so a read finds the end at once instead of waiting. Of the two outputs only
  // `err` is returned, as the account.
  std::istringstream in;
  std::ostringstream out, err;
  cli::Console console{in, out, err};
  cli::RunForms(command, console);
  return err.str();
}

}  // namespace quarlin::app
