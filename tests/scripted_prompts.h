// Prompts answered from a script, recording every question.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "generator/prompts.h"

namespace quarlin::testing {

class ScriptedPrompts : public Prompts {
 public:
  std::deque<Answer> answers;          // taken in order; an empty script answers Closed
  std::deque<std::string> companions;  // what the companion-file dialog returns, in order
  std::vector<std::string> asked;      // the text of every message shown
  int companionDialogs = 0;
  int repaints = 0;

  Answer Ask(const Message& message) override {
    asked.push_back(message.text);
    if (answers.empty()) return Answer::Closed;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::string ChooseCompanionFile() override {
    ++companionDialogs;
    if (companions.empty()) return {};
    std::string path = companions.front();
    companions.pop_front();
    return path;
  }
  void OutputChanged() override { ++repaints; }
};

}  // namespace quarlin::testing
