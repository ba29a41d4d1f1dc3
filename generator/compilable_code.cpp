// Code that compiles and builds the same form: each component is created as what it is. A
// control is placed on its parent; a non-visual component gets no parent and loses the
// design-time position the form file keeps for it; a menu item is added to its menu or its
// parent item; a child that its owner holds in a list of its own (an action, a field) is tied
// to it by the property that puts it there. Naming a control whose text is empty copies the
// name into the text, which loading a form file does not do; where the form text gives no
// text, it is emptied again.
#include <algorithm>

#include "readers/code_pages.h"
#include "readers/unicode.h"
#include "generator/generator.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The class named by an object header line whose header word ends at `word`.
std::string HeaderClass(std::string_view line, std::size_t word) {
  const std::size_t colon = line.find(':', word);
  const std::size_t start = colon == std::string::npos ? word + 1 : colon + 1;
  return std::string(Trimmed(std::string_view(line).substr(std::min(start, line.size()))));
}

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

// The #code of a byte: #$C2 for 0xC2.
void AppendByteCode(unsigned char byte, std::string& out) {
  static const char* const kDigits = "0123456789ABCDEF";
  out += "#$";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// The #codes of a character's UTF-8 bytes: #$C2#$A9 for U+00A9.
void AppendUtf8Codes(char32_t code, std::string& out) {
  std::string bytes;
  AppendUtf8(bytes, code);
  for (const char b : bytes) AppendByteCode(static_cast<unsigned char>(b), out);
}

// Reads the #code at `i` (decimal or $hex); false when there is none.
bool ReadCode(std::string_view text, std::size_t& i, char32_t& code) {
  std::size_t k = i + 1;
  const bool hex = k < text.size() && text[k] == '$';
  if (hex) ++k;
  const std::size_t start = k;
  char32_t value = 0;
  for (; k < text.size() && k - start < 8; ++k) {
    const char c = text[k];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  if (k == start) return false;
  i = k;
  code = value;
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

bool IsSideEffectProperty(std::string_view property) {
  for (const SideEffects& setter : SideEffectSetters())
    if (SameText(setter.property, property)) return true;
  return SameText(property, "Color") || SameText(property, "ParentColor");
}

// The value of the property line of `info` the survey kept for `property`; empty when none.
std::string_view KeptValue(const std::vector<std::pair<std::string, std::string>>& values, std::string_view property) {
  for (const auto& [path, value] : values)
    if (SameText(path, property)) return value;
  return {};
}

const ComponentClasses& StandardClasses() {
  static const ComponentClasses classes;
  return classes;
}

}  // namespace

bool Generator::Utf8Strings(std::string_view value, std::string& out) const {
  const CodePage& page = codePage_ != nullptr ? *codePage_ : Windows1252();
  out.clear();
  bool changed = false;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (c == '\'') {
      // '' inside a literal is a quote of its text; the literal goes on.
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (quoted && byte >= 0x80) {
      // An 8-bit string's own byte, in the form's code page. In UTF-8 (a Lazarus form's 8-bit
      // strings) it is already one of the bytes the LCL's strings hold.
      out += '\'';
      if (IsUtf8(page)) {
        AppendByteCode(byte, out);
      } else {
        const char32_t decoded = DecodeByte(page, byte);
        AppendUtf8Codes(decoded != 0 ? decoded : byte, out);
      }
      out += '\'';
      changed = true;
      ++i;
      continue;
    }
    char32_t code = 0;
    std::size_t next = i;
    if (!quoted && c == '#' && ReadCode(value, next, code) && code >= 0x80) {
      // A UTF-16 code unit; a surrogate pair is one character.
      std::size_t after = next;
      char32_t low = 0;
      if (code >= 0xD800 && code < 0xDC00 && after < value.size() && value[after] == '#' &&
          ReadCode(value, after, low) && low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        next = after;
      }
      AppendUtf8Codes(code, out);
      changed = true;
      i = next;
      continue;
    }
    out.append(value.substr(i, next > i ? next - i : 1));
    i = next > i ? next : i + 1;
  }
  return changed;
}

std::string Generator::ForBothCompilers(std::string_view value) const {
  std::string utf8;
  if (!Utf8Strings(value, utf8)) return std::string(value);
  // A compiler skipping the other branch looks for comments, not strings: a brace or star in
  // one would open a comment there that swallows the rest.
  return "{$IFDEF FPC}" + CommentCharsAsCodes(utf8) + "{$ELSE}" + CommentCharsAsCodes(value) + "{$ENDIF}";
}

std::string Generator::CommentCharsAsCodes(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  bool quoted = false;
  for (const char c : value) {
    if (c == '\'') quoted = !quoted;
    if (quoted && (c == '{' || c == '}' || c == '*')) {
      out += c == '{' ? "'#123'" : c == '}' ? "'#125'" : "'#42'";
    } else {
      out += c;
    }
  }
  return out;
}

bool Generator::EventPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? path : path.substr(dot + 1);
  return last.size() > 2 && last[0] == 'O' && last[1] == 'n' && last[2] >= 'A' && last[2] <= 'Z';
}

void Generator::SurveyComponents() {
  const ComponentClasses& table = classes_ ? *classes_ : StandardClasses();
  if (state_.LineIndex > 0) {
    const std::string_view header = formText_.Get(0);
    const std::size_t lead = std::min(header.find_first_not_of(' '), header.size());
    formInfo_.className = HeaderClass(header, lead + HeaderWordLength(header, lead));
  }

  // One pass: the components open around each line, the values and collections to step over.
  std::vector<ComponentInfo*> open{&formInfo_};
  std::vector<bool> collections;  // an item open in each collection around the line
  bool inList = false;
  int listDepth = 0;
  bool inBinary = false;
  struct Survey {
    ComponentInfo* info;
    ComponentInfo* parent;
    bool left = false, top = false;
  };
  std::vector<Survey> surveys{{&formInfo_, nullptr}};
  std::vector<std::size_t> openSurveys{0};  // indexes into surveys, of the components in `open`
  for (int i = state_.LineIndex; i < formText_.Count(); ++i) {
    const std::string_view line = formText_.Get(i);
    const std::size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos) continue;
    if (inList) {
      if (line[lead] == '(') ++listDepth;
      for (std::size_t k = line.size(); k > 0 && line[k - 1] == ')'; --k) --listDepth;
      if (listDepth < 0) inList = false;
      continue;
    }
    if (inBinary) {
      if (line.back() == '}') inBinary = false;
      continue;
    }
    const std::string_view text = std::string_view(line).substr(lead);
    if (!collections.empty()) {
      if (!collections.back() && (text == "item" || text.rfind("item [", 0) == 0)) {
        collections.back() = true;
        continue;
      }
      if (collections.back() && (text == "end" || text == "end>")) {
        collections.back() = false;
        if (text == "end>") collections.pop_back();
        continue;
      }
    }
    if (text.find('=') != std::string_view::npos) {
      if (text.size() >= 3 && text.substr(text.size() - 3) == "= <") {
        collections.push_back(false);
        continue;
      }
      if (text.back() == '(') {
        inList = true;
        listDepth = 0;
      } else if (text.back() == '{') {
        inBinary = true;
      }
      if (!collections.empty()) continue;
      Survey& survey = surveys[openSurveys.back()];
      const std::string_view path = Trimmed(text.substr(0, text.find('=')));
      if (SameText(path, "width")) survey.info->givesWidth = true;
      if (SameText(path, "height")) survey.info->givesHeight = true;
      if (path.rfind("Constraints.", 0) == 0) survey.info->constrained = true;
      if (SameText(path, "left")) survey.left = true;
      if (SameText(path, "top")) survey.top = true;
      if (SameText(path, "caption") || SameText(path, "text")) survey.info->givesText = true;
      survey.info->givenPaths.push_back(Lowered(path));
      if (IsSideEffectProperty(path))
        survey.info->sideEffectValues.emplace_back(std::string(path), std::string(Trimmed(text.substr(text.find('=') + 1))));
      continue;
    }
    if (!collections.empty()) continue;
    if (const std::size_t word = HeaderWordLength(line, lead); word > 0) {
      ComponentInfo& info = components_[i];
      info.className = HeaderClass(line, lead + word);
      surveys.push_back({&info, open.back()});
      open.push_back(&info);
      openSurveys.push_back(surveys.size() - 1);
      continue;
    }
    if (SameText(text, "end") && openSurveys.size() > 1) {
      open.pop_back();
      openSurveys.pop_back();
    }
  }

  // Parents come before their children, so a child's kind may follow from its parent's.
  for (Survey& survey : surveys) {
    if (survey.parent == nullptr) continue;  // the form
    ComponentInfo& info = *survey.info;
    if (const ComponentClass* known = table.Find(info.className)) {
      info.kind = known->kind;
      info.childProperty = known->childProperty;
      info.keepsText = known->keepsText;
    } else if (survey.parent->kind == ComponentKind::Menu || survey.parent->kind == ComponentKind::MenuItem ||
               EndsWithWord(info.className, "menuitem")) {
      info.kind = ComponentKind::MenuItem;
    } else if (info.givesWidth || info.givesHeight) {
      info.kind = ComponentKind::Control;
    } else if (EndsWithWord(info.className, "menu")) {
      // A menu of another library (TJvPopupMenu), whose items may be of its own classes too.
      info.kind = ComponentKind::Menu;
    } else if (survey.left && survey.top) {
      info.kind = ComponentKind::NonVisual;
    } else {
      info.kind = ComponentKind::Control;
    }
  }
}

void Generator::AppendCompilableOpening(const std::string& name, const std::string& parent, bool nameless) {
  static const ComponentInfo kUnknown;
  const ComponentInfo& parentInfo = *openComponents_.back();
  const auto found = components_.find(state_.LineIndex);
  const ComponentInfo& info = found == components_.end() ? kUnknown : found->second;
  openComponents_.push_back(&info);

  if (!parentInfo.childProperty.empty() && info.kind != ComponentKind::MenuItem) {
    // Before the with-line: inside it, an owner named like the property (a page control
    // named PageControl) would stand for the child's own property.
    const std::string with(output_.Get(output_.Count() - 1));
    output_.Delete(output_.Count() - 1);
    Append("  " + name + "." + parentInfo.childProperty + " := " + parent + ";");
    Append(with);
  } else if (info.kind == ComponentKind::MenuItem) {
    Append("    " + parent + (parentInfo.kind == ComponentKind::MenuItem ? ".Add(" : ".Items.Add(") + name + ");");
  } else if (info.kind == ComponentKind::Control) {
    Append("    Parent:= " + parent + ";");
  }
  Append("    Name:= '" + (nameless ? std::string() : name) + "';");
  for (const auto& [className, collection] : kFilledUnlessLoading)
    if (SameText(info.className, className)) Append("    " + std::string(collection) + ".Clear;");
  if (!nameless && !info.givesText && !info.keepsText) {
    // List items and memo lines are added after this, to the emptied text.
    if (info.kind == ComponentKind::Control) Append("    SetTextBuf('');");
    if (info.kind == ComponentKind::MenuItem) Append("    Caption:= '';");
  }
  for (const auto& [property, value] : info.sideEffectValues) {
    const SideEffects* setter = SideEffectSetter(info.className, property);
    if (setter == nullptr) continue;
    Append("    " + property + " := " + value + ";");
    std::vector<std::string> restores;
    for (const auto& restored : setter->restored)
      if (!info.Gives(restored.property))
        restores.push_back("    " + std::string(restored.property) + " := " + std::string(restored.loaded) + ";");
    if (restores.empty()) continue;
    Append("    {$IFDEF FPC}");
    for (auto& line : restores) Append(std::move(line));
    Append("    {$ENDIF}");
  }
  const std::string_view color = KeptValue(info.sideEffectValues, "Color");
  const bool groupBox = std::any_of(std::begin(kGroupBoxes), std::end(kGroupBoxes),
                                    [&](std::string_view box) { return SameText(box, info.className); });
  if (groupBox && !color.empty() && !SameText(color, "clDefault") && !info.Gives("ParentBackground") &&
      &parentInfo != &formInfo_ && !parentInfo.Gives("Color") &&
      !SameText(KeptValue(parentInfo.sideEffectValues, "ParentColor"), "False"))
    heldLines_.push_back("    {$IFDEF FPC} ParentBackground := False; {$ENDIF}");
}

bool Generator::ComponentInfo::Gives(std::string_view path) const {
  for (const auto& given : givenPaths)
    if (SameText(given, path)) return true;
  return false;
}

Generator::Rewrite Generator::CompilableRewrite(std::string_view text, std::string& rewritten) const {
  const std::size_t equals = text.find('=');
  const std::string_view path = Trimmed(text.substr(0, equals));
  const std::string_view value = Trimmed(text.substr(equals + 1));
  const ComponentInfo& info = *openComponents_.back();
  switch (ComponentClasses::Fact(info.className, path)) {
    case PropertyFact::StreamOnly:
      return Rewrite::Drop;
    case PropertyFact::DelphiOnly:
      rewritten = std::string(path) + " := " + CommentCharsAsCodes(value) + ";";
      return Rewrite::DelphiOnly;
    case PropertyFact::Settable:
      break;
  }
  // Set first, with what it changes given back (AppendCompilableOpening).
  if (SideEffectSetter(info.className, path)) return Rewrite::Drop;
  // The position the designer keeps for a component it shows as an icon.
  if (info.kind != ComponentKind::Control && (SameText(path, "left") || SameText(path, "top"))) return Rewrite::Drop;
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
    rewritten = std::string(path) + " = " + state_.FormName;
    return Rewrite::Keep;
  }
  rewritten = std::string(text);
  return Rewrite::Keep;
}

}  // namespace quarlin
