// The window's dialogs answered from a script, recording everything shown.
#pragma once

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"

namespace quarlin::app::testing {

class ScriptedDialogs : public Dialogs {
 public:
  // Per dialog name, the paths it returns in turn; nullopt (or an empty script) cancels.
  std::map<QString, std::deque<std::optional<std::string>>> files;
  // The answers to message boxes in turn; an empty script closes the box.
  std::deque<Answer> answers;

  struct Shown {
    QString dialog;
    std::string fileName;  // the file name it started with
  };
  std::vector<Shown> fileDialogs;
  std::vector<Message> messages;
  std::vector<QString> details;  // what stood under each message
  std::vector<std::pair<QString, QString>> errors;  // title and text
  std::vector<std::pair<QString, QString>> help;    // help file and topic
  int modalWindows = 0;

  // Called when a message box or a modal window shows, before it is answered.
  std::function<void(const Message&)> onAsk;
  std::function<void(QDialog&)> onModal;

  void Choose(const QString& dialog, std::optional<std::string> path) { files[dialog].push_back(std::move(path)); }

  bool Execute(TFileDialog& dialog) override {
    fileDialogs.push_back({dialog.objectName(), dialog.fileName});
    auto& script = files[dialog.objectName()];
    if (script.empty()) return false;
    const std::optional<std::string> path = script.front();
    script.pop_front();
    if (!path) return false;
    dialog.fileName = *path;
    return true;
  }
  Answer Ask(const Message& message, const QString& detail = {}) override {
    messages.push_back(message);
    details.push_back(detail);
    if (onAsk) onAsk(message);
    if (answers.empty()) return Answer::Closed;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowError(const QString& title, const QString& text) override { errors.emplace_back(title, text); }
  void ShowModal(QDialog& window) override {
    ++modalWindows;
    if (onModal) onModal(window);
  }
  void ShowHelp(const QString& helpFile, const QString& topic) override { help.emplace_back(helpFile, topic); }
};

}  // namespace quarlin::app::testing
