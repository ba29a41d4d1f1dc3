#include "app/application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QVariant>

// The icons live in a static library's resource; the linker keeps it only when it is asked for.
static void InitIconResource() { Q_INIT_RESOURCE(icons); }

namespace quarlin::app {

namespace {
const char kHelpFileProperty[] = "helpFile";
}  // namespace

void SetUpApplication(QApplication& application) {
  QApplication::setApplicationName(kApplicationTitle);
  // With a desktop file name, window titles stay as they are set instead of gaining the
  // application's name.
  QGuiApplication::setDesktopFileName(QStringLiteral("quarlin"));
  application.setProperty(kHelpFileProperty, kHelpFile);
  // The icon of every window, at each size it is drawn at, the one the menus show.
  InitIconResource();
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1/quarlin.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);

  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
  QFont::insertSubstitutions(QStringLiteral("System"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  QFont::insertSubstitutions(QStringLiteral("Arial Black"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  // The dialog fonts of later Windows, which the pictures of forms ask for, in the narrow face
  // nearest to theirs.
  for (const char* family : {"Tahoma", "Segoe UI", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif"})
    QFont::insertSubstitutions(QLatin1String(family), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  QFont::insertSubstitutions(QStringLiteral("Bookman Old Style"),
                             {QStringLiteral("URW Bookman"), QStringLiteral("TeX Gyre Bonum"),
                              QStringLiteral("Liberation Serif")});
}

QString ApplicationHelpFile() {
  const QVariant helpFile = qApp != nullptr ? qApp->property(kHelpFileProperty) : QVariant();
  return helpFile.isValid() ? helpFile.toString() : kHelpFile;
}

QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }

QFont PixelFont(const QString& family, int pixelHeight, QFont::StyleHint hint, bool bold, bool italic) {
  QFont font(family);
  font.setStyleHint(hint);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace quarlin::app
