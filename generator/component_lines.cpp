// The lines that declare, create and open one component: its declaration in the Var section,
// its creation owned by the form, its with-block with Parent and Name.
#include <algorithm>

#include "generator/generator.h"
#include "support/letter_case.h"

namespace quarlin {

void Generator::CreateComponentLines() {
  Header header;
  if (!ParseHeader(formText_.Get(state_.LineIndex), header)) return;
  auto& names = *state_.NameStack;
  names.push_back(header.name);
  ++componentCount_;
  const std::string& name = header.name;

  output_.Insert(state_.VarInsertPos, "  " + name + " : " + header.className + ";");
  ++state_.VarInsertPos;

  // Every component is owned by the form; its parent is the object whose header encloses it.
  Append("  " + name + " := " + header.className + ".create(" + names.front() + ");");
  Append("  with " + name + " do begin");
  if (options_.Compilable1()) {
    AppendCompilableOpening(name, names[names.size() - 2], header.nameless);
    return;
  }
  Append("    Parent:= " + names[names.size() - 2] + ";");
  Append("    Name:= '" + (header.nameless ? std::string() : name) + "';");
  // A control whose text is the empty string at the moment it gets its name takes the name as
  // its text (loading from a form file does not). The form file leaves an empty Caption or Text
  // out, so without either the text must be emptied again; list items are added after it.
  if (!header.nameless && !GivesText(state_.LineIndex)) Append("    SetTextBuf('');");
}

bool Generator::GivesText(int headerLine) const {
  const std::string_view header = formText_.Get(headerLine);
  const std::size_t depth = std::min(header.find_first_not_of(' '), header.size()) + 2;
  // The object's own property lines come before its first child and its end line; an item of a
  // collection among them ends with an "end" line that is indented deeper.
  for (int k = headerLine + 1; k < formText_.Count(); ++k) {
    const std::string_view line = formText_.Get(k);
    const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
    const std::string_view text = std::string_view(line).substr(lead);
    if (line.find('=') == std::string::npos) {
      if (HeaderWordLength(line, lead) > 0 || (lead < depth && SameText(text, "end"))) return false;
      continue;
    }
    if (lead == depth && (text.rfind("Caption = ", 0) == 0 || text.rfind("Text = ", 0) == 0)) return true;
  }
  return false;
}

}  // namespace quarlin
