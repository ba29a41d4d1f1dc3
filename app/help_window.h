// The help window: the help compiled into the program, shown at a topic.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace quarlin::app {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // A window of its own, closed with `owner`.
  explicit HelpWindow(QWidget* owner = nullptr);

  // Shows `topic`, an anchor of the help. There is one help, compiled in, whatever file
  // `helpFile` names.
  void ShowTopic(const QString& helpFile, const QString& topic);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace quarlin::app
