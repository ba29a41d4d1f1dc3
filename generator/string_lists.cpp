// Multi-line values: TranslateBlock, and its string-list half. A string list becomes one add
// call per item on the component's list, or is left out, as the options say.
#include "generator/generator.h"

namespace quarlin {

void Generator::TranslateBlock(int firstLine, int lastLine, int kind) {
  if (kind == 1) TranslateStringList(firstLine, lastLine);
  if (kind == 2) TranslateBinary(firstLine, lastLine);
}

namespace {
// The list's owner on the component, from the path of the line that opens the list: the path
// before ".Strings" (Sub.Lines for Sub.Lines.Strings), else the path up to its first ".".
std::string ListPrefix(const std::string& line, int& indentation) {
  const std::size_t lead = line.find_first_not_of(" \r");
  indentation = lead == std::string::npos ? static_cast<int>(line.size()) : static_cast<int>(lead);
  std::string path;
  for (std::size_t i = static_cast<std::size_t>(indentation); i < line.size() && line[i] != '='; ++i)
    if (line[i] != ' ' && line[i] != '\r') path += line[i];
  static const std::string kStrings = ".Strings";
  if (path.size() > kStrings.size() && path.compare(path.size() - kStrings.size(), kStrings.size(), kStrings) == 0)
    return path.substr(0, path.size() - kStrings.size());
  return path.substr(0, path.find('.'));
}
}  // namespace

bool Generator::IncludeBlock(bool omit, bool ask, bool include, Message (*question)(const std::string& object)) {
  // Left out, or declined: the property's line goes, and nothing takes its place. The question
  // names the object whose properties are being written.
  if (omit || (ask && prompts_.Ask(question(state_.NameStack->back())) != Answer::Ok)) {
    output_.Delete(output_.Count() - 1);
    return false;
  }
  return ask || include;
}

void Generator::TranslateStringList(int firstLine, int lastLine) {
  if (!IncludeBlock(options_.UnIncludeStr(), options_.AlwaysPromptStr(), options_.IncludeStr(),
                    questions::IncludeString))
    return;

  int indentation = 0;
  const std::string prefix = ListPrefix(formText_.Get(firstLine), indentation);
  output_.Delete(output_.Count() - 1);
  // The form text indents a list's items two blanks deeper than its property line.
  const auto itemIndentation = static_cast<std::size_t>(indentation) + 2;
  for (int k = firstLine + 1; k <= lastLine; ++k) {
    const std::string& line = formText_.Get(k);
    std::string item = line.size() > itemIndentation ? line.substr(itemIndentation) : std::string();
    if (k == lastLine && !item.empty() && item.back() == ')') item.pop_back();
    Append(statementIndent_ + prefix + ".add(" + item + ");");
  }
}

}  // namespace quarlin
