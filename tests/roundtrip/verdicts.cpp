#include "roundtrip/verdicts.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace quarlin::roundtrip {

namespace {
const char* const kStageWords[] = {"not-converted", "not-compiled", "run-failed", "different", "same"};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The lines the generated code writes for every component, which compile only for controls:
// its parent, the emptied text, and the design-time position the form file gives non-visual
// components.
bool IsControlLine(const std::string& line) {
  const std::string text = Trimmed(line);
  return text.rfind("Parent:= ", 0) == 0 || text == "SetTextBuf('');" || text.rfind("Left := ", 0) == 0 ||
         text.rfind("Top := ", 0) == 0;
}
}  // namespace

const char* StageWord(Stage stage) { return kStageWords[static_cast<int>(stage)]; }

std::optional<Stage> StageFromWord(const std::string& word) {
  for (int i = 0; i < 5; ++i)
    if (word == kStageWords[i]) return static_cast<Stage>(i);
  return std::nullopt;
}

std::string VerdictText(const Verdict& verdict) {
  switch (verdict.stage) {
    case Stage::NotConverted:
      return "not converted: " + verdict.detail;
    case Stage::NotCompiled:
      return "converted, not compiled: " +
             (verdict.notAControl ? "not a control (" + verdict.detail + ")" : verdict.detail);
    case Stage::RunFailed:
      return "converted, compiled, run failed: " + verdict.detail;
    case Stage::Different:
      return "converted, compiled, ran, different: " + verdict.detail;
    case Stage::Same:
      return "converted, compiled, ran, same";
  }
  return {};
}

std::string Reason(const Verdict& verdict) {
  if (verdict.stage == Stage::Same) return "same";
  if (verdict.notAControl) return "not a control";
  std::string text = verdict.detail;
  if (verdict.stage == Stage::Different) {
    // "Form1.Panel1.Caption: generated ..." counts under Caption; a child that differs under
    // "child".
    const std::size_t colon = text.find(':');
    std::string where = text.substr(0, colon);
    if (text.compare(colon, 8, ": child ") == 0) return "child";
    return where.substr(where.rfind('.') + 1);
  }
  if (verdict.stage == Stage::NotCompiled) {
    // A class the LCL does not have, or the identifier of the first error, without its line.
    static const std::regex kUnknownClass(R"(^Identifier not found "\w+" at "\w+ : \w+;"$)");
    if (std::regex_match(text, kUnknownClass)) return "a class the LCL does not have";
    text = text.substr(0, text.find(" at \""));
    return std::regex_replace(text, std::regex(R"(\b[0-9]+\b)"), "N");
  }
  // Places, quoted names and numbers vary from form to form.
  text = std::regex_replace(text, std::regex(R"(^(line \d+, column \d+|offset \d+): )"), "");
  text = std::regex_replace(text, std::regex(R"("[^"]*")"), "\"…\"");
  text = std::regex_replace(text, std::regex(R"(\bproperty [A-Za-z0-9_.]+)"), "property …");
  text = std::regex_replace(text, std::regex(R"((^| )\$?[0-9][0-9A-Fa-f]*\b)"), "$1N");
  return text;
}

std::optional<CompileFailure> ReadCompilerOutput(const std::string& output, const std::string& includeName,
                                                 const std::vector<std::string>& includeLines) {
  static const std::regex kError(R"(^(.*?)\((\d+)(?:,\d+)?\) (Error|Fatal): (.*)$)");
  std::optional<CompileFailure> failure;
  std::string firstOther;
  bool any = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch match;
    if (!std::regex_match(line, match, kError)) continue;
    const std::string message = match[4];
    // Summaries, and the declarations a call's error lists after it.
    if (message.rfind("There were ", 0) == 0 || message.rfind("Compilation aborted", 0) == 0 ||
        message.rfind("Found declaration: ", 0) == 0)
      continue;
    const std::size_t at = std::stoul(match[2]);
    const bool controlLine =
        match[1] == includeName && at >= 1 && at <= includeLines.size() && IsControlLine(includeLines[at - 1]);
    const std::string where = match[1] == includeName && at >= 1 && at <= includeLines.size()
                                  ? " at \"" + Trimmed(includeLines[at - 1]) + "\""
                                  : "";
    if (!any) failure = CompileFailure{message + where, true, false};
    any = true;
    if (controlLine) failure->anyNotAControl = true;
    if (!controlLine && firstOther.empty()) firstOther = message + where;
  }
  // Errors without a place (a unit that is missing, the compiler itself) still fail.
  if (!any && output.find("Fatal: ") != std::string::npos) {
    const std::size_t fatal = output.find("Fatal: ");
    return CompileFailure{Trimmed(output.substr(fatal + 7, output.find('\n', fatal) - fatal - 7)), false};
  }
  if (failure && !firstOther.empty()) *failure = CompileFailure{firstOther, false, failure->anyNotAControl};
  return failure;
}

std::map<std::string, Stage> ParseExpected(const std::string& text) {
  std::map<std::string, Stage> expected;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string form, word, extra;
    words >> form >> word;
    const auto stage = StageFromWord(word);
    if (!stage || (words >> extra))
      throw std::runtime_error("expected verdicts, line " + std::to_string(number) + ": \"" + line +
                               "\" is not a form file name and a verdict");
    expected[form] = *stage;
  }
  return expected;
}

}  // namespace quarlin::roundtrip
