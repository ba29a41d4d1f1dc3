// The desktop app's program, quarlin-app, which the command line `quarlin` starts when it is run
// without arguments: with none it shows the window, with --open FILE (the desktop entry's way,
// as file managers open a file) it opens FILE as the Open command does; with --preview FILE
// -o OUT.png it draws the form of FILE as the window's picture shows it and writes it as PNG,
// without showing a window (`quarlin preview FILE -o OUT.png` hands over to it).
#include <QApplication>
#include <QImage>
#include <QSaveFile>
#include <QSettings>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "app/application.h"
#include "app/form_painter.h"
#include "app/main_window.h"
#include "cli/interrupts.h"
#include "files/file_access.h"
#include "preview/form_layout.h"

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

// Draws the form of `file` into the PNG file `picture`: 0, or 1 with the file and the reason on
// standard error.
int WritePreview(int argc, char** argv, const std::string& file, const std::string& picture) {
  // No window is shown: without a display the offscreen platform draws as well.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Standard error tells only what went wrong with the picture, not what Qt remarks on the way
  // (a runtime folder it had to make up).
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "quarlin-app: " << message.toStdString() << "\n";
  });
  QApplication application(argc, argv);
  quarlin::app::SetUpApplication(application);
  std::string bytes;
  try {
    bytes = quarlin::ReadWholeFile(file);
  } catch (const std::exception& error) {
    std::cerr << "quarlin-app: " << error.what() << "\n";  // the message names the file
    return 1;
  }
  quarlin::FormLayout layout;
  try {
    layout = quarlin::LayOutFormFile(bytes);
  } catch (const std::exception& error) {
    std::cerr << "quarlin-app: " << file << ": " << error.what() << "\n";
    return 1;
  }
  const quarlin::app::FormPainter painter(layout);
  const QImage image = painter.Render();
  if (image.isNull()) {
    std::cerr << "quarlin-app: " << file << ": the form is too large to draw (" << painter.PictureSize().width() << " x "
              << painter.PictureSize().height() << " pixels; at most 16384 a side)\n";
    return 1;
  }
  // Written beside its place and renamed over it once whole.
  QSaveFile out(QString::fromLocal8Bit(picture.c_str()));
  if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
    std::cerr << "quarlin-app: " << picture << ": cannot write: " << out.errorString().toStdString() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The app saves through the same writer as the command line: a stop removes what it had
  // written beside its file too.
  quarlin::cli::HandleInterrupts();
  if (argc <= 1) return RunDesktopApp(argc, argv, {});
  // A desktop entry's "--open %f" started without a file gives "--open" alone.
  if (std::string(argv[1]) == "--open" && argc <= 3) return RunDesktopApp(1, argv, argc == 3 ? argv[2] : "");
  if (std::string(argv[1]) == "--preview" && argc == 5 && std::string(argv[3]) == "-o")
    return WritePreview(1, argv, argv[2], argv[4]);
  std::cerr << "quarlin-app: the desktop app takes no arguments but --open FILE, or --preview FILE -o OUT.png; the "
               "command line is quarlin (quarlin --help)\n";
  return 2;
}
