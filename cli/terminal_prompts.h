// Answers to the core's questions on the command line: from the options where they decide,
// from keys typed at the terminal where the user asked to be asked.
#pragma once

#include <iosfwd>
#include <string>

#include "generator/prompts.h"

namespace quarlin::cli {

class TerminalPrompts final : public Prompts {
 public:
  // `answers` may be nullptr: every question then counts as cancelled. Warnings name
  // `subject` (the form file) when it is given.
  TerminalPrompts(std::istream* answers, std::ostream& err, std::string subject = {})
      : answers_(answers), err_(err), subject_(std::move(subject)) {}

  // A line beginning with y or n answers a question; an include question also takes a (include
  // it and all the rest of the run) and q (leave it and all the rest out), in either letter case.
  // The end of input leaves an include question's property out and answers a yes-or-no question
  // Closed.
  Answer Ask(const Message& message) override;
  // The command line does not look for another companion file: the unit goes without a
  // uses clause.
  std::string ChooseCompanionFile() override { return {}; }
  void RunStarting() override { rest_.Forget(); }

 private:
  Answer AskTerminal(const Message& message);

  std::istream* answers_;
  std::ostream& err_;
  std::string subject_;
  RestOfRun rest_;
};

}  // namespace quarlin::cli
