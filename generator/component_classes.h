// What each component class is, for code that compiles: a control (it has a Parent), a menu or
// menu item, or a non-visual component; how its children are tied to it; and the properties
// the form file stores that code cannot set as they stand, where the class facts of the LCL
// (generator/class_facts.h) cannot tell: a table of Delphi's own classes, and of how the children
// of some classes are tied to them, is compiled in; the user's own table adds further classes, or
// replaces what the facts and the table say of one, in the same text format:
//
//   # comment
//   TJvPanel        control
//   TJvMainMenu     menu
//   TJvTimer        component
//   TMyActionList   component  children=ActionList
//   TMySpinEdit     control    keep-text
//
// One class a line: its name, its kind (control, component, menu, menu-item) and any of the
// attributes: children=PROPERTY (each child is tied to it by setting the child's PROPERTY to
// it, as an action is put into its list), keep-text (naming it leaves its text alone, so an
// empty text is not emptied again). A later line for a class replaces an earlier one.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace quarlin {

enum class ComponentKind {
  Control,    // a control: it is placed on its parent
  NonVisual,  // a component with no parent and no place on the form (a timer, a dialog)
  Menu,       // a non-visual component whose children are menu items (Items.Add)
  MenuItem,   // a menu item, added to its menu or to its parent item
};

struct ComponentClass {
  ComponentKind kind = ComponentKind::Control;
  // The property of a child that ties it to this component; empty when children are placed by
  // Parent (controls), added as menu items (menus) or not tied at all.
  std::string childProperty;
  // Naming it does not copy the name into its text.
  bool keepsText = false;
  // The line comes from the user's own table, which the class facts do not overrule.
  bool fromUser = false;
};

// What the form file stores under a property that code cannot assign as it stands.
enum class PropertyFact {
  Settable,    // an ordinary property
  StreamOnly,  // kept only by the form file (DesignSize, ExplicitWidth): no property behind it
  DelphiOnly,  // a property of Delphi's library that the LCL does not have (Ctl3D)
};

class ComponentClasses {
 public:
  // The standard classes.
  ComponentClasses();

  // Adds the classes of a table in the text format above; `source` names it in errors.
  // Throws QuarlinError "<source>:<line>: <what is wrong>" for a line it cannot read.
  void Add(std::string_view table, const std::string& source);

  // The class of that name, in any letter case; nullptr for a class the tables do not know.
  const ComponentClass* Find(std::string_view className) const;

  // What the property `path` (Font.Name, Ctl3D) of a component of class `className` is.
  static PropertyFact Fact(std::string_view className, std::string_view path);

 private:
  std::unordered_map<std::string, ComponentClass> classes_;  // by name in lower case
  bool standard_ = true;  // the standard table is being read
};

}  // namespace quarlin
