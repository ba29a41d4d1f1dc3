// The lines that declare, create and open one component: its declaration in the Var section,
// its creation owned by the form, its with-block with Parent and Name.
#include "generator/generator.h"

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
}

}  // namespace quarlin
