// Program start: the desktop app without arguments, the command line with them.
#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "cli/quarlin_cli.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

int RunDesktopApp(int argc, char** argv) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::cerr << "quarlin: no display to show the desktop app on; use the command line, e.g. "
                 "quarlin convert FORM.dfm -o FORM.pas (quarlin --help)\n";
    return 1;
  }
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  quarlin::app::TfmMain fmMain;
  fmMain.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return RunDesktopApp(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ifstream terminal("/dev/tty");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr};
  return quarlin::cli::RunCommandLine(args, console);
}
