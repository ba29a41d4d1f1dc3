// The desktop app's program, quarlin-app, which the command line `quarlin` starts when it is run
// without arguments: with none it shows the window, with --open FILE (the desktop entry's way,
// as file managers open a file) it opens FILE as the Open command does.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/application.h"
#include "app/main_window.h"
#include "cli/interrupts.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// `openFile`, when not empty, is opened as the Open command opens a file.
int RunDesktopApp(int argc, char** argv, const std::string& openFile) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::cerr << "quarlin: no display to show the desktop app on; use the command line, e.g. "
                 "quarlin convert FORM.dfm -o FORM.pas (quarlin --help)\n";
    return 1;
  }
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  quarlin::app::TfmMain fmMain;
  fmMain.show();
  if (!openFile.empty()) fmMain.OpenFile(openFile);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // The app saves through the same writer as the command line: a stop removes what it had
  // written beside its file too.
  quarlin::cli::HandleInterrupts();
  if (argc <= 1) return RunDesktopApp(argc, argv, {});
  // A desktop entry's "--open %f" started without a file gives "--open" alone.
  if (std::string(argv[1]) == "--open" && argc <= 3) return RunDesktopApp(1, argv, argc == 3 ? argv[2] : "");
  std::cerr << "quarlin-app: the desktop app takes no arguments but --open FILE; the command line is quarlin "
               "(quarlin --help)\n";
  return 2;
}
