// The desktop app's program, quarlin-app, which the command line `quarlin` starts when it is run
// without arguments: with none it shows the window, with --open FILE (the desktop entry's way,
// as file managers open a file) it opens FILE as the Open command does; with --preview FILE
// -o OUT.png (and the other options of `quarlin preview`) it runs the command line's preview
// command, painting the form of FILE as the window's picture shows it as PNG, without showing a
// window (`quarlin preview FILE -o OUT.png` hands over to it).
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSettings>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form_painter.h"
#include "app/main_window.h"
#include "cli/interrupts.h"
#include "cli/quarlin_cli.h"
#include "preview/form_layout.h"
#include "support/errors.h"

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
  // The options, the picture's state and the forms opened last, kept for the next run in the
  // user's settings (~/.config/quarlin/quarlin-app.conf on Linux).
  QSettings kept(QStringLiteral("quarlin"), QStringLiteral("quarlin-app"));
  quarlin::app::TfmMain fmMain(nullptr, &kept);
  fmMain.show();
  if (!openFile.empty()) fmMain.OpenFile(openFile);
  return QApplication::exec();
}

// The form's picture as the window shows it, as the bytes of a PNG file.
std::string PaintPng(const quarlin::FormLayout& layout) {
  const quarlin::app::FormPainter painter(layout);
  const QImage image = painter.Render();
  if (image.isNull())
    throw quarlin::QuarlinError("the form is too large to draw (" + std::to_string(painter.PictureSize().width()) +
                                " x " + std::to_string(painter.PictureSize().height()) +
                                " pixels; at most 16384 a side)");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    throw quarlin::QuarlinError("the picture could not be made into a PNG");
  return bytes.toStdString();
}

// Runs the command line's preview command `args` (after "--preview"): a PNG is painted here and
// written as the command line writes any result, with its checks of the paths.
int RunPreview(int argc, char** argv, const std::vector<std::string>& args) {
  // No window is shown: without a display the offscreen platform draws as well.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Standard error tells only what went wrong with the picture, not what Qt remarks on the way
  // (a runtime folder it had to make up).
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "quarlin-app: " << message.toStdString() << "\n";
  });
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  std::ifstream terminal("/dev/tty");
  quarlin::cli::Console console{std::cin, std::cout, std::cerr, terminal ? &terminal : nullptr, false};
  std::vector<std::string> command{"preview"};
  command.insert(command.end(), args.begin(), args.end());
  return quarlin::cli::RunCommandLine(command, console, PaintPng);
}

}  // namespace

int main(int argc, char** argv) {
  // The app saves through the same writer as the command line: a stop removes what it had
  // written beside its file too.
  quarlin::cli::HandleInterrupts();
  if (argc <= 1) return RunDesktopApp(argc, argv, {});
  // A desktop entry's "--open %f" started without a file gives "--open" alone.
  if (std::string(argv[1]) == "--open" && argc <= 3) return RunDesktopApp(1, argv, argc == 3 ? argv[2] : "");
  if (std::string(argv[1]) == "--preview" && argc >= 3)
    return RunPreview(1, argv, std::vector<std::string>(argv + 2, argv + argc));
  std::cerr << "quarlin-app: the desktop app takes no arguments but --open FILE, or --preview FILE -o OUT.png; the "
               "command line is quarlin (quarlin --help)\n";
  return 2;
}
