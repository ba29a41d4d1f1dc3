#include "generator/default_writer.h"

namespace quarlin {

void DefaultWriter::OpenComponent(int index, const std::string& name) {
  const Component& component = model_.Components()[static_cast<std::size_t>(index)];
  // Every component is owned by the form; its parent is the object whose header encloses it.
  Write("  ", name, " := ", component.className, ".create(", FormName(), ");");
  Write("  with ", name, " do begin");
  Write("    Parent:= ", ParentName(), ";");
  Write("    Name:= '", component.unnamed > 0 ? std::string_view() : std::string_view(name), "';");
  // A control whose text is the empty string at the moment it gets its name takes the name as
  // its text (loading from a form file does not). The form file leaves an empty Caption or Text
  // out, so without either the text must be emptied again; list items are added after it.
  if (component.unnamed == 0 && !component.givesTextLine) Write("    SetTextBuf('');");
}

}  // namespace quarlin
