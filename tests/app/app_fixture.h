// A main window over scripted dialogs, with a temporary folder for its files.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <string>

#include "app/main_window.h"
#include "scripted_dialogs.h"

namespace quarlin::app::testing {

// A form small enough for any loader: a header, one property, the end.
inline const std::string kTinyForm = "object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n";

// Drives a real main window through its named actions and reads back what it shows, with scripted
// dialogs standing in for the user. A test writes its input into the temporary folder, opens it
// through Open, triggers further actions with Click, and compares the rows of a pane or the
// generated lines. Each test gets a fresh window, dialogs and folder.
class AppTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  // Declared after dialogs, whose address it takes: members are destroyed in reverse order, so the
  // window goes before the dialogs it was given.
  TfmMain window{&dialogs};

  template <typename T = QWidget>
  T* Find(const char* name) {
    // Searches all descendants, not just direct children. A wrong name or type is reported and
    // yields null, so callers that use the result at once need a name that exists.
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QAction* Item(const char* name) { return Find<QAction>(name); }
  QString Caption(const char* label) { return Find<QLabel>(label)->text(); }
  void Click(const char* name) { Item(name)->trigger(); }

  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = Path(name);
    QFile file(QString::fromStdString(path));
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The file is closed when it leaves scope, so the content is on disk before the path
    // is handed back.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    return path;
  }
  std::string Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll().toStdString();
  }

  void Open(const std::string& path) {
    // The answer must be scripted before the click, which brings up the dialog that asks for it.
    dialogs.Choose(QStringLiteral("OpenDialog1"), path);
    Click("Open1");
  }
  // What a pane shows, row by row.
  std::vector<std::string> Shown(const char* pane) {
    const QAbstractItemModel* model = Find<QListView>(pane)->model();
    std::vector<std::string> rows;
    for (int row = 0; row < model->rowCount(); ++row) rows.push_back(model->index(row, 0).data().toString().toStdString());
    return rows;
  }
  std::vector<std::string> Output() const { return window.PascalLines().ToVector(); }
};

}  // namespace quarlin::app::testing
