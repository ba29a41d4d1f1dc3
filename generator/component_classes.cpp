/*
 * Turns line-based class tables into a map from lower-cased class name to what the class is, and
 * sorts property names by whether generated code can set them. The constructor loads the built-in
 * table first; later calls of Add go through the same parser, so their lines can replace built-in
 * entries and are marked as coming from the user. Find then answers from that map. Fact uses
 * neither the map nor any other state, just the two fixed property lists.
 */
#include "generator/component_classes.h"

#include <vector>

#include "support/errors.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

// What the class facts of the LCL (generator/class_facts.h) cannot tell, in the table's own format:
// the classes of Delphi's library that the LCL does not have, and how a child is tied to its
// owner where no published property of the child's does it. Classes the facts and this table do
// not know are told apart by what the form text gives them (see the generator).
constexpr std::string_view kStandardClasses = R"(
# Delphi's controls
TRichEdit control
TGridPanel control
TTabbedNotebook control
TTabSet control
THeader control
TPageScroller control
THotKey control
TAnimate control
TMonthCalendar control keep-text
TSpinButton control
TDirectoryListBox control
TDriveComboBox control
TMediaPlayer control
TDBRichEdit control
TDBCtrlGrid control
# Delphi's non-visual components
TFileOpenDialog component
TFileSaveDialog component
TActionManager component children=ActionList
TApplicationEvents component
TXPManifest component
TFilePrintSetup component
TWindowClose component
TWindowCascade component
TWindowTileHorizontal component
TWindowTileVertical component
TWindowMinimizeAll component
TWindowArrange component
TTable component children=DataSet
TQuery component children=DataSet
TStoredProc component children=DataSet
TClientDataSet component children=DataSet
TSession component
TDataSetProvider component
TBatchMove component
TUpdateSQL component
TSynEditSearch component
TSynEditRegexSearch component
# The LCL's, whose children are tied to them by a property the children have in code alone
TPageControl control children=PageControl
TExtendedNotebook control children=PageControl
TActionList component children=ActionList
TBufDataset component children=DataSet
TMemDataset component children=DataSet
TDbf component children=DataSet
TSQLQuery component children=DataSet
TSdfDataSet component children=DataSet
TFixedFormatDataSet component children=DataSet
)";

// The words are views into the line, so they last as long as the table's text does. A carriage
// return counts as a blank, which lets tables with CRLF line ends parse without a stray character
// on the last word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Accepts ASCII letters, digits and underscores, with no digit first. An empty word fails too, so
// "children=" with nothing after it is refused as an unknown attribute.
bool Identifier(std::string_view word) {
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
  for (const char c : word)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Properties of Delphi's library that the LCL has for no class ("*": the classes the class facts
// do not know, whose properties only these names tell apart).
struct ClassProperty {
  // A "*" matches whatever class name Fact is given, known or not, so it is for the caller to ask
  // about the right classes.
  std::string_view className;
  std::string_view property;
};
constexpr ClassProperty kDelphiOnly[] = {
    {"*", "OldCreateOrder"},     {"*", "Ctl3D"},          {"*", "ParentCtl3D"},
    {"*", "ImeMode"},            {"*", "ImeName"},        {"*", "AlignWithMargins"},
    {"*", "Margins"},            {"*", "BevelKind"},      {"*", "BevelEdges"},
    {"*", "StyleElements"},      {"*", "OEMConvert"},     {"*", "TransparentColorValue"},
    {"*", "ParentCustomHint"},
};
// Kept by the form file alone, in both libraries.
constexpr std::string_view kStreamOnly[] = {"DesignSize", "ExplicitLeft", "ExplicitTop", "ExplicitWidth",
                                            "ExplicitHeight"};

}  // namespace

ComponentClasses::ComponentClasses() {
  Add(kStandardClasses, "the standard classes");
  // Must follow the Add above: entries take fromUser from this flag as they are parsed.
  standard_ = false;
}

// A class named again replaces its earlier entry whole, with no merging: "TMonthCalendar control"
// in a later table drops the built-in keep-text. A bad line throws, and the entries of the lines
// before it stay in the map.
void ComponentClasses::Add(std::string_view table, const std::string& source) {
  int number = 0;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    // The last line may lack a newline. Adding 1 to npos would wrap to 0, remove nothing and loop
    // forever, hence the separate case.
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    // Blank and comment lines count as well, so the number in an error message is the line's place
    // in the table, from 1.
    ++number;
    const auto words = Words(line);
    // A "#" opens a comment only at the start of a line; after a kind it would be read as an
    // attribute and refused.
    if (words.empty() || words[0][0] == '#') continue;
    // Always throws, so the code after each check can rely on it, as words[1] does on the size
    // test.
    auto fail = [&](const std::string& what) {
      throw QuarlinError(source + ":" + std::to_string(number) + ": " + what);
    };
    if (!Identifier(words[0])) fail("'" + std::string(words[0]) + "' is not a class name");
    if (words.size() < 2) fail("the class " + std::string(words[0]) + " needs a kind: control, component, menu or menu-item");
    ComponentClass entry;
    entry.fromUser = !standard_;
    const std::string_view kind = words[1];
    if (kind == "control") entry.kind = ComponentKind::Control;
    else if (kind == "component") entry.kind = ComponentKind::NonVisual;
    else if (kind == "menu") entry.kind = ComponentKind::Menu;
    else if (kind == "menu-item") entry.kind = ComponentKind::MenuItem;
    else fail("unknown kind '" + std::string(kind) + "'; the kinds are control, component, menu and menu-item");
    // Attributes may come in any order, and unlike class names they are matched by exact case. The
    // 9 is the length of "children=".
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string_view attribute = words[i];
      if (attribute == "keep-text") {
        entry.keepsText = true;
      } else if (attribute.rfind("children=", 0) == 0 && Identifier(attribute.substr(9))) {
        // Copied into a string of its own, because the entry outlives the table's text.
        entry.childProperty = std::string(attribute.substr(9));
      } else {
        fail("unknown attribute '" + std::string(attribute) + "'; the attributes are children=PROPERTY and keep-text");
      }
    }
    classes_[Lowered(words[0])] = std::move(entry);
  }
}

// Letter case does not matter. The pointer leads into the map itself, so a later Add of the same
// class changes what it shows.
const ComponentClass* ComponentClasses::Find(std::string_view className) const {
  const auto found = classes_.find(Lowered(className));
  return found == classes_.end() ? nullptr : &found->second;
}

PropertyFact ComponentClasses::Fact(std::string_view className, std::string_view path) {
  // The first part of a path decides for the whole: "Margins.Left" is looked up as "Margins", and
  // a path without a dot is taken entire.
  const std::string_view first = path.substr(0, path.find('.'));
  for (const auto name : kStreamOnly)
    if (SameText(first, name)) return PropertyFact::StreamOnly;
  for (const auto& entry : kDelphiOnly)
    if ((entry.className == "*" || SameText(entry.className, className)) && SameText(first, entry.property))
      return PropertyFact::DelphiOnly;
  // Settable is the fallback and means just that neither list has the name, not that the class is
  // known to have such a property.
  return PropertyFact::Settable;
}

}  // namespace quarlin
