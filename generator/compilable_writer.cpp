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

// Collections that a component fills in its constructor only when its owner is not loading: read
// from a form file that does not give them, they stay empty, and so they are emptied in code.
struct ClassCollection {
  std::string_view className;
  std::string_view collection;
};
constexpr ClassCollection kFilledUnlessLoading[] = {
    {"TSynEdit", "Keystrokes"},
    {"TSynMemo", "Keystrokes"},
};

// Setters that change other properties when they are called at run time and not while the
// component is loading. Loading the form file sets the property alone, so compilable code sets
// it before anything else of the component, and the form text's own lines after it set theirs
// again; what it changed that the form text does not give is given back, in the order written
// here. The LCL's TBitBtn.Kind gives the button the caption, modal result, Default and Cancel
// of its kind and marks the caption as the kind's own; given back for Free Pascal alone, since
// Delphi's TBitBtn.Kind does the same while loading. A splitter's Align turns its size round
// when it turns it from across to along, and a track bar's Orientation likewise; the form text
// gives the size they end with.
struct SideEffects {
  std::string_view className;
  std::string_view property;
  struct Restored {
    std::string_view property;
    std::string_view loaded;  // its value after loading
  };
  std::vector<Restored> restored;
};
const std::vector<SideEffects>& SideEffectSetters() {
  static const std::vector<SideEffects> setters = {
      {"TBitBtn",
       "Kind",
       {{"ModalResult", "mrNone"},
        {"Default", "False"},
        {"Cancel", "False"},
        {"Caption", "''"},
        {"DefaultCaption", "False"}}},
      {"TSplitter", "Align", {}},
      {"TTrackBar", "Orientation", {}},
  };
  return setters;
}

const SideEffects* SideEffectSetter(std::string_view className, std::string_view property) {
  for (const SideEffects& setter : SideEffectSetters())
    if (SameText(setter.className, className) && SameText(setter.property, property)) return &setter;
  return nullptr;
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

// What becomes of a property line of the surveyed component `surveyed`: kept (as `rewritten`),
// left out, written for Delphi alone, its TabOrder or ItemIndex `rewritten` assigned once every
// component and its items exist, or a position or size held back to the end of the block, after
// the constraints that limit it.
enum class Rewrite { Keep, Drop, DelphiOnly, TabOrder, ItemIndex, Hold };
Rewrite RewriteOf(const ComponentKinds& kinds, int surveyed, const PropertyLine& property, std::string_view formName,
                  std::string& rewritten) {
  static const SurveyedComponent kUnknown;
  const SurveyedComponent& info = kinds.Info(surveyed) ? *kinds.Info(surveyed) : kUnknown;
  const std::string_view className = kinds.ClassName(surveyed);
  const std::string_view text = property.Text();
  const std::string_view path = property.Path();
  const std::string_view value = property.Value();
  switch (ComponentClasses::Fact(className, path)) {
    case PropertyFact::StreamOnly:
      return Rewrite::Drop;
    case PropertyFact::DelphiOnly:
      rewritten = std::string(path) + " := " + CommentCharsAsCodes(value) + ";";
      return Rewrite::DelphiOnly;
    case PropertyFact::Settable:
      break;
  }
  // Set first, with what it changes given back (OpenComponent).
  if (SideEffectSetter(className, path)) return Rewrite::Drop;
  // The position the designer keeps for a component it shows as an icon.
  if (kinds.Of(surveyed).kind != ComponentKind::Control && (SameText(path, "left") || SameText(path, "top")))
    return Rewrite::Drop;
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
  // Loading takes the size a control is given, not a client size beside it, which code would
  // turn into a size of its own from the borders the control has at run time.
  if ((path == "ClientWidth" && info.givesWidth) || (path == "ClientHeight" && info.givesHeight)) return Rewrite::Drop;
  if (info.constrained && (path == "Left" || path == "Top" || path == "Width" || path == "Height" ||
                           path == "ClientWidth" || path == "ClientHeight")) {
    rewritten = std::string(text);
    return Rewrite::Hold;
  }
  // A Lazarus form file names its root "Owner" where a property refers to it.
  if (value == "Owner") {
    rewritten = std::string(path) + " = " + std::string(formName);
    return Rewrite::Keep;
  }
  rewritten = std::string(text);
  return Rewrite::Keep;
}

}  // namespace

ComponentKinds::ComponentKinds(const FormModel& model, const ComponentClasses* classes) : model_(model) {
  const ComponentClasses& table = classes ? *classes : StandardClasses();
  const auto& surveyed = model.Surveyed();
  kinds_.resize(surveyed.size());
  // Parents come before their children, so a child's kind may follow from its parent's.
  for (std::size_t s = 1; s < surveyed.size(); ++s) {
    const SurveyedComponent& info = surveyed[s];
    Kind& kind = kinds_[s];
    const ComponentKind parent = kinds_[static_cast<std::size_t>(info.parent)].kind;
    if (const ComponentClass* known = table.Find(info.className)) {
      kind.kind = known->kind;
      kind.childProperty = known->childProperty;
      kind.keepsText = known->keepsText;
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

bool ComponentKinds::OpensNoList(int surveyed, const PropertyLine& property) const {
  std::string rewritten;
  const Rewrite rewrite = RewriteOf(*this, surveyed, property, {}, rewritten);
  return rewrite == Rewrite::ItemIndex || rewrite == Rewrite::Hold;
}

CompilableWriter::CompilableWriter(const FormModel& model, const ComponentKinds& kinds, const Settings& settings,
                                   Prompts& prompts, Sections& sections, RunRecord& record)
    : ProcedureWriter(model, settings, prompts, sections, record), kinds_(kinds) {}

void CompilableWriter::OpenComponent(int index, const std::string& name) {
  const Component& component = model_.Components()[static_cast<std::size_t>(index)];
  const int parentSurvey = model_.Components()[static_cast<std::size_t>(component.parent)].surveyed;
  const int survey = component.surveyed;
  const ComponentKinds::Kind& parentKind = kinds_.Of(parentSurvey);
  const ComponentKinds::Kind& kind = kinds_.Of(survey);
  const std::string_view className = kinds_.ClassName(survey);
  const std::string& parent = ParentName();

  Write("  ", name, " := ", component.className, ".create(", FormName(), ");");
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
  for (const auto& [owner, collection] : kFilledUnlessLoading)
    if (SameText(className, owner)) Write("    " + std::string(collection) + ".Clear;");
  const SurveyedComponent* info = kinds_.Info(survey);
  if (!nameless && !(info && info->givesText) && !kind.keepsText) {
    // List items and memo lines are added after this, to the emptied text.
    if (kind.kind == ComponentKind::Control) Write("    SetTextBuf('');");
    if (kind.kind == ComponentKind::MenuItem) Write("    Caption:= '';");
  }
  if (info == nullptr) return;
  const auto& properties = model_.SurveyedProperties();
  for (int p = info->firstProperty; p >= 0; p = properties[static_cast<std::size_t>(p)].next) {
    const PropertyLine given = model_.PropertyAt(properties[static_cast<std::size_t>(p)].line);
    const std::string_view property = given.Path();
    const SideEffects* setter = SideEffectSetter(className, property);
    if (setter == nullptr) continue;
    Write("    " + std::string(property) + " := " + std::string(given.Value()) + ";");
    std::vector<std::string> restores;
    for (const auto& restored : setter->restored)
      if (!model_.Gives(survey, restored.property))
        restores.push_back("    " + std::string(restored.property) + " := " + std::string(restored.loaded) + ";");
    if (restores.empty()) continue;
    Write("    {$IFDEF FPC}");
    for (const std::string& restore : restores) Write(restore);
    Write("    {$ENDIF}");
  }
  const std::string_view color = model_.GivenValue(survey, "Color");
  const bool groupBox = std::any_of(std::begin(kGroupBoxes), std::end(kGroupBoxes),
                                    [&](std::string_view box) { return SameText(box, className); });
  if (groupBox && !color.empty() && !SameText(color, "clDefault") && !model_.Gives(survey, "ParentBackground") &&
      parentSurvey != 0 && !model_.Gives(parentSurvey, "Color") &&
      !SameText(model_.GivenValue(parentSurvey, "ParentColor"), "False"))
    held_.push_back("    {$IFDEF FPC} ParentBackground := False; {$ENDIF}");
}

void CompilableWriter::CollectionOpened(std::string_view path) { Write(indent_ + std::string(path) + ".Clear;"); }

bool CompilableWriter::OwnProperty(const PropertyLine& property, std::string& storage, bool& event) {
  const Rewrite rewrite = RewriteOf(kinds_, OwnerSurvey(), property, FormName(), storage);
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
  event = event || EventPath(SplitPropertyLine(storage).RawPath());
  return false;
}

void CompilableWriter::AppendValue(std::string& out, std::string_view text, std::size_t equals) {
  out += "= ";
  const std::string_view value = text.substr(std::min(text.find_first_not_of(' ', equals + 1), text.size()));
  if (value == "Null") NeedsVariants();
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
  return indent_.size() == 4 && !GraphicData(path);
}

void CompilableWriter::WriteHeld() {
  for (const std::string& line : held_) Write(line);
  held_.clear();
}

void CompilableWriter::WriteFinal() {
  std::stable_sort(tabOrders_.begin(), tabOrders_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& order : tabOrders_) Write(order.second);
  for (const std::string& line : itemIndexes_) Write(line);
}

void CompilableWriter::TakeFinalsOf(ProcedureWriter& before) {
  ProcedureWriter::TakeFinalsOf(before);
  auto& earlier = static_cast<CompilableWriter&>(before);
  tabOrders_.insert(tabOrders_.begin(), std::make_move_iterator(earlier.tabOrders_.begin()),
                    std::make_move_iterator(earlier.tabOrders_.end()));
  itemIndexes_.insert(itemIndexes_.begin(), std::make_move_iterator(earlier.itemIndexes_.begin()),
                      std::make_move_iterator(earlier.itemIndexes_.end()));
  earlier.tabOrders_.clear();
  earlier.itemIndexes_.clear();
}

}  // namespace quarlin
