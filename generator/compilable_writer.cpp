#include "generator/compilable_writer.h"

#include <algorithm>
#include <iterator>

#include "generator/binary_data.h"
#include "generator/pascal_text.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

// `name` ends with `lower`, in any letter case.
bool EndsWithWord(std::string_view name, std::string_view lower) {
  return name.size() > lower.size() && SameText(name.substr(name.size() - lower.size()), lower);
}

bool Integer(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  value = text[0] == '-' ? -result : result;
  return true;
}

bool Identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (const char c : text)
    if (!IdentifierChar(c)) return false;
  return true;
}

// The colour of a group box in the LCL: setting it turns its ParentBackground off unless it is
// the parent's colour. While loading, a parent that takes its colour from its own parent has not
// got it yet (it comes once loading is done), and its colour is still clDefault, so that loading
// turns ParentBackground off where code, whose parent has its colour already, may not.
constexpr std::string_view kGroupBoxes[] = {"TGroupBox", "TRadioGroup", "TCheckGroup", "TDBRadioGroup"};

const ComponentClasses& StandardClasses() {
  static const ComponentClasses classes;
  return classes;
}

bool EndsWith(std::string_view text, char last) { return !text.empty() && text.back() == last; }

// Whether the form text gives a property at `path`, or one inside it (Lines.Strings for Lines).
bool GivesAt(const FormModel& model, int survey, std::string_view path) {
  const SurveyedComponent& info = model.Surveyed()[static_cast<std::size_t>(survey)];
  const auto& properties = model.SurveyedProperties();
  for (int p = info.firstProperty; p >= 0; p = properties[static_cast<std::size_t>(p)].next) {
    const std::string_view given = model.PropertyAt(properties[static_cast<std::size_t>(p)].line).Path();
    if (SameText(given, path) || (given.size() > path.size() && given[path.size()] == '.' &&
                                  SameText(given.substr(0, path.size()), path)))
      return true;
  }
  return false;
}

// The property a path of an object names and how the class facts tell it: known (a published
// property, or one the form file keeps for itself), or a property the library does not have.
enum class Known { Property, Definition, Absent };
Known KnownAs(const ClassFacts& facts, const FactClass& type, std::string_view path) {
  if (facts.PropertyAt(type, path)) return Known::Property;
  if (facts.Definition(type, path)) return Known::Definition;
  // A list's lines ("Items.Strings") and the data of an object the component owns are kept by
  // the object's own class, which may have been measured only as part of another.
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    const FactProperty* owner = facts.PropertyAt(type, path.substr(0, dot));
    if (owner && (owner->kind == FactKind::Strings || owner->kind == FactKind::Graphic)) return Known::Definition;
  }
  return Known::Absent;
}

// The setter of `path` in `facts` (or an ancestor) with what it changes at run time.
const FactClass::Setter* SetterOf(const FactClass* facts, std::string_view path) {
  for (const FactClass* at = facts; at; at = at->parent)
    for (const FactClass::Setter& setter : at->setters)
      if (SameText(setter.path, path)) return &setter;
  return nullptr;
}

// The property line of `facts`' class sets a value whose setter changes other properties at run
// time and not while loading, and which the code sets first in the block (a reference's is set
// where it is written, a list or object value by its own lines).
const FactClass::Setter* SetFirst(const FactClass* facts, std::string_view path, std::string_view value) {
  if (!facts || value.empty() || EndsWith(value, '(') || EndsWith(value, '{') || EndsWith(value, '<')) return nullptr;
  const FactProperty* property = ClassFacts::Library().PropertyAt(*facts, path);
  if (!property || property->kind == FactKind::Component) return nullptr;
  return SetterOf(facts, path);
}

// What becomes of a property line of the surveyed component `surveyed`: kept (as `rewritten`),
// left out, written for Delphi alone, its TabOrder or ItemIndex `rewritten` assigned once every
// component and its items exist, or a position or size held back to the end of the block, after
// the constraints that limit it.
enum class Rewrite { Keep, Drop, DelphiOnly, TabOrder, ItemIndex, Hold };
Rewrite RewriteOf(const ComponentKinds& kinds, int surveyed, const PropertyLine& property, std::string_view formName,
                  const Settings* settings, std::string& rewritten, bool setsFirst = true) {
  static const SurveyedComponent kUnknown;
  const SurveyedComponent& info = kinds.Info(surveyed) ? *kinds.Info(surveyed) : kUnknown;
  const std::string_view className = kinds.ClassName(surveyed);
  const std::string_view text = property.Text();
  const std::string_view path = property.Path();
  const std::string_view value = property.Value();
  const FactClass* facts = kinds.Facts(surveyed);
  switch (ComponentClasses::Fact(facts ? std::string_view() : className, path)) {
    case PropertyFact::StreamOnly:
      return Rewrite::Drop;
    case PropertyFact::DelphiOnly:
      rewritten = std::string(path) + " := " + CommentCharsAsCodes(value) + ";";
      return Rewrite::DelphiOnly;
    case PropertyFact::Settable:
      break;
  }
  // A property the library's class does not have is Delphi's (its TextHeight has a rule of its
  // own; an event the library does not have is an event when events are comments).
  if (facts && path != "TextHeight" && !value.starts_with("{") &&
      KnownAs(ClassFacts::Library(), *facts, path) == Known::Absent &&
      !(settings && settings->events == Events::Comment && EventPath(path))) {
    rewritten = std::string(path) + " := " + CommentCharsAsCodes(value) + ";";
    return Rewrite::DelphiOnly;
  }
  // The position the designer keeps for a component it shows as an icon.
  if (kinds.Of(surveyed).kind != ComponentKind::Control && (SameText(path, "left") || SameText(path, "top")))
    return Rewrite::Drop;
  // Loading takes the size a control is given, not a client size beside it, which code would
  // turn into a size of its own from the borders the control has at run time.
  if ((path == "ClientWidth" && info.givesWidth) || (path == "ClientHeight" && info.givesHeight)) return Rewrite::Drop;
  long long order = 0;
  if (path == "TabOrder" && Integer(value, order)) {
    rewritten = std::string(value);
    return Rewrite::TabOrder;
  }
  // An item can be chosen once the items are there; they are added after this line.
  if (path == "ItemIndex") {
    rewritten = std::string(value);
    return Rewrite::ItemIndex;
  }
  const bool size = path == "Left" || path == "Top" || path == "Width" || path == "Height" || path == "ClientWidth" ||
                    path == "ClientHeight";
  // Held back with the sizes of a constrained component, what fails on a component of no size.
  bool sized = false;
  if (facts)
    for (const FactClass* at = facts; at && !sized; at = at->parent)
      for (const auto measured : at->sized) sized = sized || SameText(measured, path);
  if (info.constrained && (size || sized)) {
    rewritten = std::string(text);
    return Rewrite::Hold;
  }
  // Set first, with what it changes given back (WriteMeasured).
  if (setsFirst && SetFirst(facts, path, value)) return Rewrite::Drop;
  // A Lazarus form file names its root "Owner" where a property refers to it.
  if (value == "Owner") {
    rewritten = std::string(path) + " = " + std::string(formName);
    return Rewrite::Keep;
  }
  rewritten = std::string(text);
  return Rewrite::Keep;
}

// How a value the class facts give (as a form file writes it) is given back: a statement
// ("Keystrokes.Clear;"), or a property line of the form text ("Font.Style = []") for the writer
// to assign; empty where no code can give it back.
struct Restore {
  std::string statement, line;
};
Restore Restoring(std::string_view path, std::string_view value, const FactProperty* property) {
  if (value.empty() || value == "varies" || value == "time" || value == "error") return {};
  if (!property || property->readOnly || property->kind == FactKind::Char) return {};
  if (value.front() == '<') return {value == "<0>" ? std::string(path) + ".Clear;" : std::string(), {}};
  if (value.front() == '(') return {value == "()" ? std::string(path) + ".Clear;" : std::string(), {}};
  // A graphic with no image, or none at all ({TBitmap:0x0}, {}).
  if (value.front() == '{')
    return {value == "{}" || value.ends_with(":0x0}") ? std::string(path) + ".Assign(nil);" : std::string(), {}};
  if (value.front() == '@' || value == "nil") return {};
  std::string line = std::string(path) + " = ";
  // A set as the facts write it has no blanks: [akTop,akLeft].
  for (const char c : value) {
    line += c;
    if (c == ',' && value.front() == '[') line += ' ';
  }
  return {{}, line};
}

}  // namespace

ComponentKinds::ComponentKinds(const FormModel& model, const ComponentClasses* classes) : model_(model) {
  const ComponentClasses& table = classes ? *classes : StandardClasses();
  const ClassFacts& facts = ClassFacts::Library();
  const auto& surveyed = model.Surveyed();
  kinds_.resize(surveyed.size());
  facts_.resize(surveyed.size(), nullptr);
  // A frame root gives a property a frame publishes and a form does not.
  const FactClass* form = facts.Find("TForm");
  const FactClass* frame = facts.Find("TFrame");
  if (!surveyed.empty() && form && frame) {
    const auto& properties = model.SurveyedProperties();
    for (int p = surveyed[0].firstProperty; p >= 0 && !rootIsFrame_; p = properties[static_cast<std::size_t>(p)].next) {
      const std::string_view path = model.PropertyAt(properties[static_cast<std::size_t>(p)].line).Path();
      const std::string_view first = path.substr(0, path.find('.'));
      rootIsFrame_ = !facts.Property(*form, first) && facts.Property(*frame, first);
    }
    facts_[0] = rootIsFrame_ ? frame : form;
  }
  // Parents come before their children, so a child's kind may follow from its parent's.
  for (std::size_t s = 1; s < surveyed.size(); ++s) {
    const SurveyedComponent& info = surveyed[s];
    Kind& kind = kinds_[s];
    const ComponentKind parent = kinds_[static_cast<std::size_t>(info.parent)].kind;
    const FactClass* known = facts.Find(info.className);
    facts_[s] = known;
    const ComponentClass* listed = table.Find(info.className);
    if (listed && (listed->fromUser || !known)) {
      kind.kind = listed->kind;
      kind.childProperty = listed->childProperty;
      kind.keepsText = listed->keepsText;
    } else if (known) {
      // What the library tells: its ancestry, and whether naming it copies the name into a text.
      kind.kind = known->InheritsFrom("TMenuItem") ? ComponentKind::MenuItem
                  : known->InheritsFrom("TMenu")   ? ComponentKind::Menu
                  : known->InheritsFrom("TControl") ? ComponentKind::Control
                                                    : ComponentKind::NonVisual;
      // Measured on the class itself, or on its nearest registered ancestor.
      const FactClass* measured = known;
      while (measured && !measured->registered) measured = measured->parent;
      kind.keepsText = measured && measured->names.empty();
      if (listed) kind.childProperty = listed->childProperty;
    } else if (parent == ComponentKind::Menu || parent == ComponentKind::MenuItem ||
               EndsWithWord(info.className, "menuitem")) {
      kind.kind = ComponentKind::MenuItem;
    } else if (info.givesWidth || info.givesHeight) {
      kind.kind = ComponentKind::Control;
    } else if (EndsWithWord(info.className, "menu")) {
      // A menu of another library (TJvPopupMenu), whose items may be of its own classes too.
      kind.kind = ComponentKind::Menu;
    } else if (info.left && info.top) {
      kind.kind = ComponentKind::NonVisual;
    } else {
      kind.kind = ComponentKind::Control;
    }
  }
}

const ComponentKinds::Kind& ComponentKinds::Of(int surveyed) const {
  static const Kind kUnknown;
  return surveyed < 0 ? kUnknown : kinds_[static_cast<std::size_t>(surveyed)];
}

std::string_view ComponentKinds::ClassName(int surveyed) const {
  return surveyed < 0 ? std::string_view() : model_.Surveyed()[static_cast<std::size_t>(surveyed)].className;
}

const SurveyedComponent* ComponentKinds::Info(int surveyed) const {
  return surveyed < 0 ? nullptr : &model_.Surveyed()[static_cast<std::size_t>(surveyed)];
}

const FactClass* ComponentKinds::Facts(int surveyed) const {
  return surveyed < 0 || static_cast<std::size_t>(surveyed) >= facts_.size() ? nullptr
                                                                              : facts_[static_cast<std::size_t>(surveyed)];
}

bool ComponentKinds::OpensNoList(int surveyed, const PropertyLine& property) const {
  std::string rewritten;
  const Rewrite rewrite = RewriteOf(*this, surveyed, property, {}, nullptr, rewritten);
  return rewrite == Rewrite::ItemIndex || rewrite == Rewrite::Hold;
}

CompilableWriter::CompilableWriter(const FormModel& model, const ComponentKinds& kinds, const Settings& settings,
                                   Prompts& prompts, Sections& sections, RunRecord& record)
    : ProcedureWriter(model, settings, prompts, sections, record), kinds_(kinds), facts_(ClassFacts::Library()) {}

const FactClass* CompilableWriter::FactsThrough(std::size_t collections) const {
  const FactClass* facts = kinds_.Facts(OwnerSurvey());
  // Collections in items go through the item classes.
  for (std::size_t i = 0; facts && i < collections; ++i) facts = facts_.ItemClass(*facts, items_[i].first);
  return facts;
}

int CompilableWriter::ChildOfFormAt(int headerLine) const {
  const auto& components = model_.Components();
  // Components stand in the order of their header lines.
  std::size_t low = 1, high = components.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (components[middle].headerLine < headerLine) low = middle + 1;
    else high = middle;
  }
  if (low >= components.size() || components[low].headerLine != headerLine) return -1;
  std::size_t at = low;
  while (components[at].parent > 0) at = static_cast<std::size_t>(components[at].parent);
  return components[at].headerLine;
}

int CompilableWriter::ReferencedHeader(std::string_view value) const {
  if (!Identifier(value)) return -1;
  if (SameText(value, FormName())) return 0;
  return model_.HeaderLineOf(value);
}

void CompilableWriter::NoteValueUnit(const FactClass* facts, std::string_view path, std::string_view type) {
  (void)facts, (void)path;
  const ClassFacts::Enumeration* enumeration = facts_.EnumerationOf(type);
  if (!enumeration || enumeration->name.starts_with("(")) return;
  const std::string unit(enumeration->unit);
  if (SameText(unit, "System")) return;
  units_[unit].insert(std::string(enumeration->name));
}

bool CompilableWriter::ChangedByGiven(int survey, const FactClass& facts, std::string_view changed,
                                      std::string_view setter) const {
  // What loading leaves in a path another given property sets too (a splitter's Anchors, which
  // its Align sets) is not the fresh instance's: the other property's setter gives it there.
  for (const FactClass* at = &facts; at; at = at->parent) {
    for (const auto& paths : at->alike)
      if (!SameText(paths.front(), setter) && GivesAt(model_, survey, paths.front()))
        for (std::size_t i = 1; i < paths.size(); ++i)
          if (SameText(paths[i], changed)) return true;
  }
  return false;
}

void CompilableWriter::WriteMeasured(int survey, const FactClass& facts) {
  // What the constructor leaves otherwise than loading does (a bold font, keystrokes), where the
  // form text gives nothing of it: given back as loading leaves it. The library's version, which
  // loading records, is no value of the form's.
  std::vector<std::string> restores;
  std::set<std::string> done;
  for (const FactClass* at = &facts; at; at = at->parent)
    for (const FactClass::Value& value : at->loadedOtherwise) {
      if (!done.insert(Lowered(value.path)).second || GivesAt(model_, survey, value.path)) continue;
      if (value.path == "LCLVersion") continue;
      const Restore restore = Restoring(value.path, value.loaded, facts_.PropertyAt(facts, value.path));
      std::string line;
      if (!restore.statement.empty()) line = indent_ + restore.statement;
      else if (restore.line.empty() || !Assignment(restore.line, false, line)) continue;
      restores.push_back(std::move(line));
    }
  // Setters the form text gives that change other properties at run time and not while loading
  // go first, so that the form text's own lines set theirs again after them; what they changed
  // that the form text does not give is given back as loading leaves it. A reference's setter
  // (an action's) changes what the form text gives alone, which its own lines set after it.
  const auto& properties = model_.SurveyedProperties();
  const SurveyedComponent& info = model_.Surveyed()[static_cast<std::size_t>(survey)];
  struct FirstSetter {
    std::string_view path;
    const FactClass::Setter* setter;
    std::vector<std::string> lines;  // its assignment, then what it gives back
  };
  std::vector<FirstSetter> first;
  for (int p = info.firstProperty; p >= 0; p = properties[static_cast<std::size_t>(p)].next) {
    const PropertyLine given = model_.PropertyAt(properties[static_cast<std::size_t>(p)].line);
    const std::string_view path = given.Path();
    const FactClass::Setter* setter = SetFirst(&facts, path, given.Value());
    if (!setter) continue;
    // What the line would be where it stands (a client size beside a size is left out).
    std::string text;
    if (RewriteOf(kinds_, survey, given, FormName(), &settings_, text, false) != Rewrite::Keep)
      continue;
    std::string assignment;
    if (!Assignment(text, false, assignment)) continue;
    first.push_back({path, setter, {std::move(assignment)}});
  }
  // What they changed, given back once they are all set.
  std::vector<std::string> givenBack;
  for (const FirstSetter& entry : first)
    for (const FactClass::Change& change : entry.setter->changes) {
      if (change.loaded.empty() || GivesAt(model_, survey, change.path) ||
          ChangedByGiven(survey, facts, change.path, entry.path) || !done.insert(Lowered(change.path)).second)
        continue;
      const Restore restore = Restoring(change.path, change.loaded, facts_.PropertyAt(facts, change.path));
      std::string statement = restore.statement;
      if (statement.empty() && !restore.line.empty() && Assignment(restore.line, false, statement))
        statement = std::string(Trimmed(statement));
      if (!statement.empty()) givenBack.push_back("    {$IFDEF FPC} " + statement + " {$ENDIF}");
    }
  // A setter that changes what another of them sets goes before it (a splitter's ResizeAnchor
  // changes its Align), so that the other's value stays; otherwise in the form text's order.
  std::vector<std::string> setters;
  std::vector<bool> written(first.size(), false);
  for (std::size_t count = 0; count < first.size(); ++count) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
      if (written[i]) continue;
      bool waits = false;
      for (std::size_t j = 0; j < first.size() && !waits; ++j)
        if (j != i && !written[j])
          for (const FactClass::Change& change : first[j].setter->changes) waits = waits || SameText(change.path, first[i].path);
      next = i;
      if (!waits) break;
    }
    written[next] = true;
    setters.insert(setters.end(), first[next].lines.begin(), first[next].lines.end());
  }
  setters.insert(setters.end(), givenBack.begin(), givenBack.end());
  // The library's own measurements: Delphi's library may do otherwise.
  if (!restores.empty()) {
    Write("    {$IFDEF FPC}");
    for (const std::string& line : restores) Write(line);
    Write("    {$ENDIF}");
  }
  for (const std::string& line : setters) Write(line);
}

void CompilableWriter::OpenComponent(int index, const std::string& name) {
  const Component& component = model_.Components()[static_cast<std::size_t>(index)];
  const int parentSurvey = model_.Components()[static_cast<std::size_t>(component.parent)].surveyed;
  const int survey = component.surveyed;
  const ComponentKinds::Kind& parentKind = kinds_.Of(parentSurvey);
  const ComponentKinds::Kind& kind = kinds_.Of(survey);
  const std::string_view className = kinds_.ClassName(survey);
  const std::string& parent = ParentName();
  const FactClass* facts = kinds_.Facts(survey);
  if (facts) classUnits_.insert(Lowered(facts->unit));

  Write("  ", name, " := ", component.className, ".create(", FormName(), ");");
  if (const auto waiting = itemReferences_.find(component.headerLine); waiting != itemReferences_.end()) {
    for (const std::string& line : waiting->second) Write(line);
    itemReferences_.erase(waiting);
  }
  // A reference whose setter changes what the form text gives (an action) is set before
  // anything else, where it exists already; written before the with-line, as every reference
  // is written outside a with-block, where a member of the component's cannot hide the name.
  const SurveyedComponent* info = kinds_.Info(survey);
  if (info && facts) {
    const auto& properties = model_.SurveyedProperties();
    for (int p = info->firstProperty; p >= 0; p = properties[static_cast<std::size_t>(p)].next) {
      const PropertyLine given = model_.PropertyAt(properties[static_cast<std::size_t>(p)].line);
      const std::string_view path = given.Path();
      const FactProperty* property = facts_.PropertyAt(*facts, path);
      const int header = ReferencedHeader(given.Value());
      if (property && property->kind == FactKind::Component && SetterOf(facts, path) && header >= 0 &&
          header < component.headerLine)
        Write("  " + name + "." + std::string(path) + " := " + std::string(given.Value()) + ";");
    }
  }
  if (!parentKind.childProperty.empty() && kind.kind != ComponentKind::MenuItem) {
    // Before the with-line: inside it, an owner named like the property (a page control
    // named PageControl) would stand for the child's own property.
    Write("  " + name + "." + std::string(parentKind.childProperty) + " := " + parent + ";");
    Write("  with " + name + " do begin");
  } else {
    Write("  with ", name, " do begin");
    if (kind.kind == ComponentKind::MenuItem) {
      Write("    " + parent + (parentKind.kind == ComponentKind::MenuItem ? ".Add(" : ".Items.Add(") + name + ");");
    } else if (kind.kind == ComponentKind::Control) {
      Write("    Parent:= ", parent, ";");
    }
  }
  const bool nameless = component.unnamed > 0;
  Write("    Name:= '", nameless ? std::string_view() : std::string_view(name), "';");
  if (!nameless && !(info && info->givesText) && !kind.keepsText) {
    // List items and memo lines are added after this, to the emptied text.
    if (kind.kind == ComponentKind::Control) Write("    SetTextBuf('');");
    if (kind.kind == ComponentKind::MenuItem) Write("    Caption:= '';");
  }
  if (info == nullptr) return;
  if (facts) WriteMeasured(survey, *facts);
  const std::string_view color = model_.GivenValue(survey, "Color");
  const bool groupBox = std::any_of(std::begin(kGroupBoxes), std::end(kGroupBoxes),
                                    [&](std::string_view box) { return SameText(box, className); });
  if (groupBox && !color.empty() && !SameText(color, "clDefault") && !model_.Gives(survey, "ParentBackground") &&
      parentSurvey != 0 && !model_.Gives(parentSurvey, "Color") &&
      !SameText(model_.GivenValue(parentSurvey, "ParentColor"), "False"))
    held_.push_back("    {$IFDEF FPC} ParentBackground := False; {$ENDIF}");
}

void CompilableWriter::FormOpened() {
  const int survey = model_.Components().front().surveyed;
  if (const FactClass* facts = kinds_.Facts(survey)) {
    for (const FactClass* at = facts; at; at = at->parent) classUnits_.insert(Lowered(at->unit));
    // And those a form's unit names as both IDEs make it.
    for (const char* unit : {"classes", "sysutils", "forms", "controls", "graphics", "dialogs"}) classUnits_.insert(unit);
    WriteMeasured(survey, *facts);
  }
}

void CompilableWriter::CollectionOpened(std::string_view path, bool empty) {
  // Reading a collection replaces its items, but only where the form text gives some: an empty
  // one is read without a Clear. The reader calls TCollection's own Clear, which a collection's
  // Clear of its own (a tree header's columns, which resets the header's AutoSizeIndex) does not
  // stand in for.
  if (!empty) Write(indent_ + "TCollection(" + std::string(path) + ").Clear;");
  if (!empty) items_.emplace_back(std::string(path), -1);
}

std::string CompilableWriter::AddedItem(std::string_view collection) {
  std::string added = std::string(collection) + ".Add";
  // An Add declared to give a TCollectionItem is cast to the item class, whose properties the
  // item's lines set.
  if (items_.empty()) return added;
  const FactClass* owner = FactsThrough(items_.size() - 1);
  if (!owner || !facts_.AddNeedsCast(*owner, items_.back().first)) return added;
  const FactClass* item = facts_.ItemClass(*owner, items_.back().first);
  if (!item) return added;
  if (!SameText(item->unit, "System")) units_[std::string(item->unit)].insert(std::string(item->name));
  return std::string(item->name) + "(" + added + ")";
}

void CompilableWriter::ItemOpened() {
  if (!items_.empty()) ++items_.back().second;
}

void CompilableWriter::CollectionClosed() {
  if (!items_.empty()) items_.pop_back();
}

bool CompilableWriter::EventProperty(const PropertyLine& property) const {
  const std::string_view path = property.Path();
  const std::string_view value = property.Value();
  if (const FactClass* facts = CurrentFacts()) {
    // The class's RTTI tells its events by their type, whatever their names (BeforePost).
    if (const FactProperty* property = facts_.PropertyAt(*facts, path)) return property->kind == FactKind::Event;
    return EventPath(path);
  }
  if (property.Event()) return true;
  // A class the facts do not know: a bare name that names no component, value or constant of
  // the library is a handler.
  if (!Identifier(value) || SameText(value, "True") || SameText(value, "False") || SameText(value, "nil") ||
      SameText(value, "Null") || SameText(value, "Owner"))
    return false;
  return model_.HeaderLineOf(value) < 0 && !SameText(value, FormName()) && facts_.EnumerationsWith(value).empty() &&
         !facts_.IsConstant(value);
}

bool CompilableWriter::OneLineBinary(const PropertyLine& property) {
  const std::string_view value = property.Value();
  if (!value.starts_with("{") || !value.ends_with("}")) return false;
  const std::string_view path = property.Path();
  const FactClass* facts = CurrentFacts();
  // The data of a graphic is loaded by its LoadFromStream, other data by the component's own
  // reader; data no route takes, or none at all, is left out.
  const bool graphic = facts ? [&] {
    const std::size_t dot = path.rfind('.');
    const FactProperty* owner = dot == std::string_view::npos ? nullptr : facts_.PropertyAt(*facts, path.substr(0, dot));
    return owner && owner->kind == FactKind::Graphic;
  }()
                             : GraphicData(path);
  const bool defined = facts ? facts_.Definition(*facts, path) != nullptr : !graphic;
  const bool digits = value.size() > 2;
  if ((graphic || (defined && items_.empty())) && digits) {
    WriteBinaryValue(Line(), Line());
    return true;
  }
  // No data: a graphic's reader leaves it with no image (a picture's Data of nothing takes its
  // graphic away), a property's reader nothing to read.
  if (!digits && graphic) {
    const std::size_t dot = path.rfind('.');
    Write(indent_ + std::string(path.substr(0, dot)) + ".Assign(nil);");
    return true;
  }
  if (!digits && defined) return true;
  Notice("the binary value " + std::string(path) + " on line " + std::to_string(Line() + 1) +
         " of the form text is data that neither a picture nor the component's reader takes; it is left out");
  return true;
}

bool CompilableWriter::OwnProperty(const PropertyLine& property, std::string& storage, bool& event) {
  const Rewrite rewrite = RewriteOf(kinds_, OwnerSurvey(), property, FormName(), &settings_, storage);
  if (rewrite == Rewrite::DelphiOnly && !EndsWith(property.line, '(') && !EndsWith(property.line, '{')) {
    Write(indent_ + "{$IFNDEF FPC} " + storage + " {$ENDIF}");
    return true;
  }
  if (rewrite == Rewrite::TabOrder) {
    // Set in form order, a TabOrder above the number of siblings that exist so far would be
    // cut down; set in rising order once all exist, each stays as given.
    tabOrders_.emplace_back(std::stoll(storage), "  " + OwnerName() + ".TabOrder := " + storage + ";");
    return true;
  }
  if (rewrite == Rewrite::ItemIndex) {
    itemIndexes_.push_back("  " + OwnerName() + ".ItemIndex := " + storage + ";");
    return true;
  }
  if (rewrite == Rewrite::Hold) {
    std::string held;
    if (Assignment(storage, false, held)) held_.push_back(std::move(held));
    return true;
  }
  // Left out, with the items or data of a value that begins here.
  if (rewrite != Rewrite::Keep) return true;
  const PropertyLine kept = SplitPropertyLine(storage);
  event = event || EventPath(kept.RawPath());
  if (OneLineBinary(kept)) return true;
  const FactClass* facts = kinds_.Facts(OwnerSurvey());
  const std::string_view path = kept.Path();
  const std::string_view value = kept.Value();
  if (event) {
    // The handler an assigned event names, with its type, for the notice that tells them.
    if (settings_.events == Events::Assign && Identifier(value)) {
      const FactProperty* published = facts ? facts_.PropertyAt(*facts, path) : nullptr;
      if (published && published->kind == FactKind::Event)
        handlers_.emplace(std::string(value), std::string(published->type));
    }
    return false;
  }
  // A reference to a component of the form is written outside any with-block, where a member
  // of the component's (a menu item's Delete) cannot hide the name: after the block where the
  // component exists already, once every component exists otherwise.
  const int header = ReferencedHeader(value);
  const FactProperty* published = facts ? facts_.PropertyAt(*facts, path) : nullptr;
  if (header < 0 || (facts && (!published || published->kind != FactKind::Component))) return false;
  const Component& owner = model_.Components()[static_cast<std::size_t>(Owner())];
  const std::string assignment = "  " + OwnerName() + "." + std::string(path) + " := " + std::string(value) + ";";
  const bool setsFirst = published && SetterOf(facts, path);
  if (header < owner.headerLine) {
    // Set before the block already (OpenComponent).
    if (!setsFirst) after_.push_back(assignment);
    return true;
  }
  references_.push_back(assignment);
  // What its setter changes that the form text gives is given again after it.
  if (const FactClass::Setter* setter = setsFirst ? SetterOf(facts, path) : nullptr) {
    for (const FactClass::Change& change : setter->changes) {
      const std::string_view given = model_.GivenValue(OwnerSurvey(), change.path);
      if (given.empty() || EndsWith(given, '(') || EndsWith(given, '{') || EndsWith(given, '<')) continue;
      std::string again;
      if (Assignment(std::string(change.path) + " = " + std::string(given), false, again))
        references_.push_back("  " + OwnerName() + "." + std::string(Trimmed(again)));
    }
  }
  return true;
}

bool CompilableWriter::OwnItemProperty(const PropertyLine& property, bool event) {
  if (OneLineBinary(property)) return true;
  const std::string_view path = property.Path();
  const std::string_view value = property.Value();
  const FactClass* item = CurrentFacts();
  if (event) {
    if (settings_.events == Events::Assign && Identifier(value) && item)
      if (const FactProperty* published = facts_.PropertyAt(*item, path))
        if (published->kind == FactKind::Event) handlers_.emplace(std::string(value), std::string(published->type));
    return false;
  }
  // A reference from an item to a component (a column's control) does not resolve where the
  // item's with-block stands: it is set as the item's property once every component exists,
  // through the item class the class facts give.
  const int header = ReferencedHeader(value);
  if (header < 0 || !item || items_.size() != 1 || OpenCollections().size() != 1) return false;
  const FactProperty* published = facts_.PropertyAt(*item, path);
  if (!published || published->kind != FactKind::Component) return false;
  // The item class the code names needs its unit.
  if (!SameText(item->unit, "System")) units_[std::string(item->unit)].insert(std::string(item->name));
  std::string assignment = "  " + std::string(item->name) + "(" + OwnerName() + "." + items_.back().first + ".Items[" +
                           std::to_string(items_.back().second) + "])." + std::string(path) + " := " +
                           std::string(value) + ";";
  // Made already: after the block. Made further down among the same child of the form: as soon
  // as it is made; elsewhere, once every component is.
  const int ownerLine = model_.Components()[static_cast<std::size_t>(Owner())].headerLine;
  if (header <= Line()) after_.push_back(std::move(assignment));
  else if (ChildOfFormAt(header) == ChildOfFormAt(ownerLine)) itemReferences_[header].push_back(std::move(assignment));
  else references_.push_back(std::move(assignment));
  return true;
}

void CompilableWriter::AppendValue(std::string& out, std::string_view text, std::size_t equals) {
  out += "= ";
  const std::string_view value = text.substr(std::min(text.find_first_not_of(' ', equals + 1), text.size()));
  if (value == "Null") NeedsVariants();
  // A value of an enumeration: its type's unit is noted, and a name another unit of the library
  // declares too is written with its type (TTypeKind.tkFloat), which the unit used last does
  // not decide.
  const FactClass* facts = CurrentFacts();
  const std::string_view path = SplitPropertyLine(text, equals).Path();
  const FactProperty* property = facts ? facts_.PropertyAt(*facts, path) : nullptr;
  if (property && (property->kind == FactKind::Enumeration || property->kind == FactKind::Set)) {
    const ClassFacts::Enumeration* enumeration = facts_.EnumerationOf(property->type);
    if (enumeration) {
      NoteValueUnit(facts, path, property->type);
      std::string qualified;
      std::size_t i = 0;
      while (i < value.size()) {
        if (!IdentifierChar(value[i])) {
          qualified += value[i++];
          continue;
        }
        std::size_t end = i;
        while (end < value.size() && IdentifierChar(value[end])) ++end;
        const std::string_view name = value.substr(i, end - i);
        if (!enumeration->name.starts_with("(") && facts_.Ambiguous(enumeration->name, name))
          qualified += std::string(enumeration->name) + ".";
        qualified += name;
        i = end;
      }
      out += qualified;
      return;
    }
  }
  out += ForBothCompilers(value, &model_.Page());
}

void CompilableWriter::NeedsVariants() {
  if (variantsTold_ || record_.usesNameVariants) return;
  variantsTold_ = true;
  Notice("Null, the value on line " + std::to_string(Line() + 1) +
             " of the form text, is declared in the unit Variants: the code compiles where the uses clause names "
             "Variants",
         "Variants");
}

void CompilableWriter::WriteListItems(const std::string& prefix, int first, int last, std::size_t indentation) {
  auto item = [&](int k) { return ListItem(k, last, indentation); };
  // A list of numbers is an array property (ColWidths): each item is set at its index.
  bool numbers = true;
  for (int k = first + 1; k <= last && numbers; ++k) numbers = Number(item(k));
  if (numbers) {
    for (int k = first + 1; k <= last; ++k)
      Write(indent_ + prefix + "[" + std::to_string(k - first - 1) + "] := " + std::string(item(k)) + ";");
    return;
  }
  // A string grid keeps its cells as their number, then column, row and text of each.
  const int count = last - first;
  if (prefix.size() >= 5 && prefix.ends_with("Cells") && count % 3 == 1 && Number(item(first + 1)) &&
      std::stoll(std::string(item(first + 1)).substr(0, 9)) == count / 3) {
    bool cells = true;
    for (int k = first + 2; k + 2 <= last && cells; k += 3)
      cells = Number(item(k)) && Number(item(k + 1)) && item(k).find('.') == std::string_view::npos &&
              item(k + 1).find('.') == std::string_view::npos;
    if (cells) {
      for (int k = first + 2; k + 2 <= last; k += 3)
        Write(indent_ + prefix + "[" + std::string(item(k)) + ", " + std::string(item(k + 1)) +
              "] := " + ForBothCompilers(item(k + 2), &model_.Page()) + ";");
      return;
    }
  }
  // Reading a form file replaces a list's lines, also those it starts with.
  Write(indent_ + prefix + ".Clear;");
  for (int k = first + 1; k <= last; ++k)
    Write(indent_ + prefix + ".add(" + ForBothCompilers(item(k), &model_.Page()) + ");");
}

bool CompilableWriter::Streamed(std::string_view path) const {
  // Compilable code reads what no LoadFromStream takes as loading does; a collection item is
  // no component, and keeps the call.
  if (indent_.size() != 4) return false;
  if (const FactClass* facts = kinds_.Facts(OwnerSurvey())) {
    const std::size_t dot = path.rfind('.');
    const FactProperty* owner = dot == std::string_view::npos ? nullptr : facts_.PropertyAt(*facts, path.substr(0, dot));
    return !(owner && owner->kind == FactKind::Graphic);
  }
  return !GraphicData(path);
}

void CompilableWriter::WriteHeld() {
  for (const std::string& line : held_) Write(line);
  held_.clear();
}

void CompilableWriter::WriteAfterBlock() {
  for (const std::string& line : after_) Write(line);
  after_.clear();
}

void CompilableWriter::WriteFinal() {
  WriteHeld();
  WriteAfterBlock();
  std::stable_sort(tabOrders_.begin(), tabOrders_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& order : tabOrders_) Write(order.second);
  for (const std::string& line : itemIndexes_) Write(line);
  for (const std::string& line : references_) Write(line);
  for (const auto& [header, lines] : itemReferences_)
    for (const std::string& line : lines) Write(line);
  if (!handlers_.empty()) {
    std::string list;
    for (const auto& [name, type] : handlers_) list += (list.empty() ? "" : ", ") + name + ": " + type;
    Notice("the events are assigned to handlers of these names and types, which the code takes from where it stands: " +
               list,
           "handlers");
  }
  // Units that declare the types of values and declare none of the classes the code makes.
  // A unit's own uses clause takes them in its implementation; a procedure's caller is told.
  std::string units, types;
  for (const auto& [unit, typesOfUnit] : units_) {
    const std::string lowered = Lowered(unit);
    if (classUnits_.count(lowered) ||
        std::find(record_.usesNames.begin(), record_.usesNames.end(), lowered) != record_.usesNames.end())
      continue;
    if (settings_.mode == Mode::Unit) {
      record_.neededUnits.push_back(unit);
      continue;
    }
    units += (units.empty() ? "" : ", ") + unit;
    for (const auto& type : typesOfUnit) types += (types.empty() ? "" : ", ") + type;
  }
  if (!units.empty())
    Notice("the types " + types + " that the code names are declared in units the classes of the form are not: the "
           "code compiles where the uses clause names " + units,
           "units");
}

void CompilableWriter::TakeFinalsOf(ProcedureWriter& before) {
  ProcedureWriter::TakeFinalsOf(before);
  auto& earlier = static_cast<CompilableWriter&>(before);
  tabOrders_.insert(tabOrders_.begin(), std::make_move_iterator(earlier.tabOrders_.begin()),
                    std::make_move_iterator(earlier.tabOrders_.end()));
  itemIndexes_.insert(itemIndexes_.begin(), std::make_move_iterator(earlier.itemIndexes_.begin()),
                      std::make_move_iterator(earlier.itemIndexes_.end()));
  references_.insert(references_.begin(), std::make_move_iterator(earlier.references_.begin()),
                     std::make_move_iterator(earlier.references_.end()));
  handlers_.insert(earlier.handlers_.begin(), earlier.handlers_.end());
  for (auto& [unit, types] : earlier.units_) units_[unit].insert(types.begin(), types.end());
  classUnits_.insert(earlier.classUnits_.begin(), earlier.classUnits_.end());
  earlier.tabOrders_.clear();
  earlier.itemIndexes_.clear();
  earlier.references_.clear();
  earlier.handlers_.clear();
  earlier.units_.clear();
}

}  // namespace quarlin
