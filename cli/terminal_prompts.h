// Answers to the core's questions on the command line: from the options where they decide,
// from y or n lines typed at the terminal where the user asked to be asked.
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

  Answer Ask(const Message& message) override;
  // The command line does not look for another companion file: the unit goes without a
  // uses clause.
  std::string ChooseCompanionFile() override { return {}; }

 private:
  std::istream* answers_;
  std::ostream& err_;
  std::string subject_;
};

}  // namespace quarlin::cli
