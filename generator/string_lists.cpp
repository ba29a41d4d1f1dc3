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
std::string ListPrefix(std::string_view line, int& indentation) {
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
// An integer or a decimal number, as the form text writes one.
bool Number(std::string_view text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits = true;
    else if (text[i] != '.') return false;
  }
  return digits;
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
  auto item = [&](int k) {
    const std::string_view line = formText_.Get(k);
    std::string text(line.size() > itemIndentation ? line.substr(itemIndentation) : std::string_view());
    if (k == lastLine && !text.empty() && text.back() == ')') text.pop_back();
    return text;
  };
  if (options_.Compilable1()) {
    // A list of numbers is an array property (ColWidths): each item is set at its index.
    bool numbers = true;
    for (int k = firstLine + 1; k <= lastLine && numbers; ++k) numbers = Number(item(k));
    if (numbers) {
      for (int k = firstLine + 1; k <= lastLine; ++k)
        Append(statementIndent_ + prefix + "[" + std::to_string(k - firstLine - 1) + "] := " + item(k) + ";");
      return;
    }
    // A string grid keeps its cells as their number, then column, row and text of each.
    const int count = lastLine - firstLine;
    if (prefix.size() >= 5 && prefix.compare(prefix.size() - 5, 5, "Cells") == 0 && count % 3 == 1 &&
        Number(item(firstLine + 1)) && std::stoll(std::string(item(firstLine + 1)).substr(0, 9)) == count / 3) {
      bool cells = true;
      for (int k = firstLine + 2; k + 2 <= lastLine && cells; k += 3)
        cells = Number(item(k)) && Number(item(k + 1)) && item(k).find('.') == std::string::npos &&
                item(k + 1).find('.') == std::string::npos;
      if (cells) {
        for (int k = firstLine + 2; k + 2 <= lastLine; k += 3)
          Append(statementIndent_ + prefix + "[" + item(k) + ", " + item(k + 1) + "] := " + ForBothCompilers(item(k + 2)) +
                 ";");
        return;
      }
    }
    // Reading a form file replaces a list's lines, also those it starts with.
    Append(statementIndent_ + prefix + ".Clear;");
  }
  for (int k = firstLine + 1; k <= lastLine; ++k)
    Append(statementIndent_ + prefix + ".add(" + (options_.Compilable1() ? ForBothCompilers(item(k)) : item(k)) + ");");
}

}  // namespace quarlin
