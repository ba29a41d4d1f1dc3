// Program-wide settings of the desktop app, fixed at start-up.
#pragma once

#include <QFont>
#include <QString>
#include <string>

class QApplication;

namespace quarlin::app {

// The title of the task icon and of the box that reports an error.
inline const QString kApplicationTitle = QStringLiteral("Delphi Quarlin");
// The help file the Help command asks for; the help window shows the help compiled in.
inline const QString kHelpFile = QStringLiteral("E:\\QUARL\\QUARL.HLP");

// Sets the title and the help file, and teaches the font matcher the families the windows
// ask for, so that a system without them shows their metric twins.
void SetUpApplication(QApplication& application);

// The help file set up at start.
QString ApplicationHelpFile();

// Paths and messages of the core are bytes in the system's encoding.
QString FromLocal(const std::string& text);
std::string ToLocal(const QString& text);

// A font asked for by family and character height in pixels; `hint` picks a look-alike when
// the family is missing.
QFont PixelFont(const QString& family, int pixelHeight, QFont::StyleHint hint, bool bold = false,
                bool italic = false);

}  // namespace quarlin::app
