// Program start: the desktop app without arguments, the command line with them.
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "cli/interrupts.h"
#include "cli/quarlin_cli.h"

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
  // The desktop entry's way of opening a form file, as file managers do.
  if (argc == 3 && std::string(argv[1]) == "--open") return RunDesktopApp(1, argv, argv[2]);
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ifstream terminal("/dev/tty");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr,
                                static_cast<bool>(::isatty(STDERR_FILENO))};
  return quarlin::cli::RunCommandLine(args, console);
}
