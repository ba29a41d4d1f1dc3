/*
 * Parses a line-based text of classes, enumerations, constants and packages once, in the
 * constructor, and answers lookups from the tables built then. Names and paths in the tables are
 * views into the text the object holds, so that text must stay unchanged for as long as they are
 * used. Parsing runs in two stages: lines are read in order, then parents and owned definitions
 * are linked once every class is known. Lookups of class members climb the parent chain from the
 * class asked about, so the nearest declaration wins; the hash tables are keyed in lower case,
 * which makes names match in any letter case.
 */
#include "generator/class_facts.h"

#include <string_view>

#include "support/letter_case.h"

namespace quarlin {

// The facts compiled in, in pieces (generated from facts/class-facts.txt at build time).
extern const char* const kClassFactsPieces[];
extern const std::size_t kClassFactsPieceCount;

namespace {

// The words of a line; a quoted value ('a b') is one word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    bool quoted = false;
    // A space ends a word only outside quotes, and the quotes stay in the word: value Caption 'a
    // b' loaded '' gives five words, the count the constructor tests for. A doubled quote inside a
    // value flips the state twice and so leaves it quoted.
    for (; i < line.size() && (quoted || line[i] != ' '); ++i)
      if (line[i] == '\'') quoted = !quoted;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Matches the word exactly, lower case included; a word not in the table gives Other, which
// PropertyAt does not walk through.
FactKind KindOf(std::string_view word) {
  static const std::pair<std::string_view, FactKind> kKinds[] = {
      {"event", FactKind::Event},         {"boolean", FactKind::Boolean},     {"enum", FactKind::Enumeration},
      {"set", FactKind::Set},             {"integer", FactKind::Integer},     {"char", FactKind::Char},
      {"float", FactKind::Float},         {"string", FactKind::String},       {"variant", FactKind::Variant},
      {"component", FactKind::Component}, {"strings", FactKind::Strings},     {"collection", FactKind::Collection},
      {"graphic", FactKind::Graphic},     {"font", FactKind::Font},           {"persistent", FactKind::Persistent},
  };
  for (const auto& [name, kind] : kKinds)
    if (word == name) return kind;
  return FactKind::Other;
}

// The object kinds whose properties a path goes on through.
bool Walked(FactKind kind) {
  return kind == FactKind::Persistent || kind == FactKind::Font || kind == FactKind::Graphic ||
         kind == FactKind::Component || kind == FactKind::Strings || kind == FactKind::Collection;
}

}  // namespace

bool FactClass::InheritsFrom(std::string_view ancestor) const {
  for (const FactClass* type = this; type; type = type->parent)
    if (SameText(type->name, ancestor)) return true;
  return false;
}

// Lines of an unknown kind, or with too few words, are passed over without an error.
ClassFacts::ClassFacts(std::string text) : text_(std::move(text)) {
  std::unordered_map<FactClass*, std::string_view> parents;
  FactClass* open = nullptr;
  std::string_view rest = text_;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const auto words = Words(line);
    if (words.empty()) continue;
    // Any line that is not indented closes the class, an enum or a comment-free unknown line as
    // well, so indented lines after it belong to no class and are skipped.
    if (line[0] != ' ') open = nullptr;
    const std::string_view first = words[0];
    if (line[0] == ' ') {
      if (!open || words.size() < 2) continue;
      if (first == "property" && words.size() >= 4) {
        FactProperty property{words[1], KindOf(words[2]), words[3], false};
        // The flag may stand anywhere after the type.
        for (std::size_t i = 4; i < words.size(); ++i) property.readOnly = property.readOnly || words[i] == "readonly";
        open->properties.push_back(property);
      } else if (first == "names") {
        open->names.push_back(words[1]);
      } else if (first == "defines") {
        open->definitions.push_back({words[1], words.size() > 2 && words[2] == "binary"});
      } else if (first == "value" && words.size() == 5 && words[3] == "loaded") {
        open->loadedOtherwise.push_back({words[1], words[2], words[4]});
      } else if (first == "items" && words.size() >= 3) {
        open->items.push_back({words[1], words[2], words.size() > 3 && words[3] == "cast"});
      } else if (first == "alike" && words.size() >= 3) {
        // Keeps the paths in their order, since the first is the one whose setting changes the
        // others.
        open->alike.emplace_back(words.begin() + 1, words.end());
      } else if (first == "sized") {
        open->sized.push_back(words[1]);
      } else if (first == "sets" && words.size() >= 3 && words[2] == "changes") {
        FactClass::Setter setter{words[1], {}};
        for (std::size_t i = 3; i < words.size(); ++i) {
          // Default=False gives the path Default and the loaded value False; a word without an
          // equals sign is a path alone, its loaded value left empty for not known.
          const std::size_t equals = words[i].find('=');
          setter.changes.push_back({words[i].substr(0, equals),
                                    equals == std::string_view::npos ? std::string_view() : words[i].substr(equals + 1)});
        }
        open->setters.push_back(std::move(setter));
      }
      continue;
    }
    if (first == "class" && words.size() >= 4) {
      // The deque keeps its elements in place as it grows, which the pointers kept in byName_,
      // parents and open depend on.
      FactClass& type = classes_.emplace_back();
      type.name = words[1];
      type.unit = words[3];
      for (std::size_t i = 4; i < words.size(); ++i) {
        if (words[i] == "registered" && i + 1 < words.size()) {
          type.registered = true;
          // Steps over the package name, so that it is not itself read as a flag.
          type.package = words[++i];
        } else if (words[i] == "root") {
          type.root = true;
        }
      }
      byName_[Lowered(type.name)] = &type;
      // Only the parent's name is noted here, because its class may come later in the text.
      parents[&type] = words[2];
      open = &type;
    } else if (first == "enum" && words.size() >= 3) {
      Enumeration& enumeration = enumerations_.emplace_back();
      enumeration.name = words[1];
      enumeration.unit = words[2];
      enumeration.values.assign(words.begin() + 3, words.end());
      byType_[Lowered(enumeration.name)] = &enumeration;
      for (const auto value : enumeration.values) byValue_[Lowered(value)].push_back(&enumeration);
    } else if (first == "set" && words.size() >= 3) {
      // A set type leads to the enumeration of its elements. That one is looked up among the lines
      // read so far, so its own line has to come before the set's.
      if (const Enumeration* element = EnumerationOf(words[2])) byType_[Lowered(words[1])] = element;
    } else if (first == "ambiguous" && words.size() >= 3) {
      for (std::size_t i = 2; i < words.size(); ++i) ambiguous_.insert(Lowered(words[1]) + "." + Lowered(words[i]));
    } else if (first == "constant" && words.size() >= 3) {
      constants_.insert(Lowered(words[2]));
    } else if (first == "package" && words.size() >= 3) {
      int count = 0;
      // Builds the number digit by digit: "12" gives 1, then 1 * 10 + 2 = 12. The word must be
      // plain decimal digits.
      for (const char c : words[2]) count = count * 10 + (c - '0');
      packages_.emplace_back(words[1], count);
    }
  }
  // A parent the facts do not have becomes nullptr, which ends the climb through ancestors.
  for (const auto& [type, parent] : parents) type->parent = Find(parent);
  // Runs after the parents are linked, since PropertyAt climbs to inherited properties.
  for (const FactClass& measured : classes_)
    for (const FactClass::Definition& definition : measured.definitions) {
      const std::size_t at = definition.path.rfind('.');
      if (at == std::string_view::npos) continue;
      const FactProperty* owner = PropertyAt(measured, definition.path.substr(0, at));
      if (!owner) continue;
      // For Picture.Data the last dot is at 7: the owner is the property Picture, and with the
      // type TPicture the key is tpicture.data. Where several classes measure the same key,
      // emplace keeps the first.
      ownedDefinitions_.emplace(Lowered(owner->type) + "." + Lowered(definition.path.substr(at + 1)), &definition);
    }
}

const ClassFacts& ClassFacts::Library() {
  // Built on the first call and shared from then on. The pieces are joined before parsing, so a
  // line split between two of them is read whole.
  static const ClassFacts facts = [] {
    std::string text;
    for (std::size_t i = 0; i < kClassFactsPieceCount; ++i) text += kClassFactsPieces[i];
    return ClassFacts(std::move(text));
  }();
  return facts;
}

const FactClass* ClassFacts::Find(std::string_view name) const {
  const auto found = byName_.find(Lowered(name));
  return found == byName_.end() ? nullptr : found->second;
}

const FactProperty* ClassFacts::Property(const FactClass& type, std::string_view name) const {
  // A property declared again in a descendant hides the ancestor's.
  for (const FactClass* at = &type; at; at = at->parent)
    for (const FactProperty& property : at->properties)
      if (SameText(property.name, name)) return &property;
  return nullptr;
}

const FactProperty* ClassFacts::PropertyAt(const FactClass& type, std::string_view path) const {
  const FactClass* at = &type;
  for (;;) {
    const std::size_t dot = path.find('.');
    const FactProperty* property = Property(*at, path.substr(0, dot));
    // The last step returns its property whatever its kind; only properties passed on the way must
    // be objects. Font.Style finds Font, goes on to the class of its type, and there looks up
    // Style.
    if (!property || dot == std::string_view::npos) return property;
    if (!Walked(property->kind)) return nullptr;
    at = Find(property->type);
    if (!at) return nullptr;
    path.remove_prefix(dot + 1);
  }
}

const FactClass::Definition* ClassFacts::Definition(const FactClass& type, std::string_view path) const {
  // Measured on the class and kept by its descendants; an object it owns defines its own (a
  // picture's Data), found under that object's path.
  for (const FactClass* at = &type; at; at = at->parent)
    for (const FactClass::Definition& definition : at->definitions)
      if (SameText(definition.path, path)) return &definition;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const FactProperty* owner = PropertyAt(type, path.substr(0, dot));
  const FactClass* ownerClass = owner ? Find(owner->type) : nullptr;
  if (!ownerClass) return nullptr;
  // The owned object's class is measured only as part of a registered class: one measured with
  // an object of that class (or of one it inherits from) at some path tells it.
  const std::string last = Lowered(path.substr(dot + 1));
  // Starts at the owner's declared class, so a definition measured for it comes before one for its
  // ancestors.
  for (const FactClass* at = ownerClass; at; at = at->parent)
    if (const auto found = ownedDefinitions_.find(Lowered(at->name) + "." + last); found != ownedDefinitions_.end())
      return found->second;
  return nullptr;
}

const FactClass* ClassFacts::ItemClass(const FactClass& type, std::string_view path) const {
  // The nearest class listing the path decides, even when its item class is not in the facts and
  // the answer is nullptr.
  for (const FactClass* at = &type; at; at = at->parent)
    for (const FactClass::Items& items : at->items)
      if (SameText(items.path, path)) return Find(items.item);
  return nullptr;
}

bool ClassFacts::AddNeedsCast(const FactClass& type, std::string_view path) const {
  for (const FactClass* at = &type; at; at = at->parent)
    for (const FactClass::Items& items : at->items)
      if (SameText(items.path, path)) return items.cast;
  // A collection the facts do not list is taken to need no cast.
  return false;
}

const ClassFacts::Enumeration* ClassFacts::EnumerationOf(std::string_view type) const {
  const auto found = byType_.find(Lowered(type));
  return found == byType_.end() ? nullptr : found->second;
}

const std::vector<const ClassFacts::Enumeration*>& ClassFacts::EnumerationsWith(std::string_view value) const {
  // Static, so that the reference returned for an unknown value stays valid after the call.
  static const std::vector<const Enumeration*> kNone;
  const auto found = byValue_.find(Lowered(value));
  return found == byValue_.end() ? kNone : found->second;
}

bool ClassFacts::IsConstant(std::string_view name) const { return constants_.count(Lowered(name)) > 0; }

bool ClassFacts::Ambiguous(std::string_view type, std::string_view value) const {
  // The key must be put together just as the constructor does it, type and value lowered with a
  // dot between.
  return ambiguous_.count(Lowered(type) + "." + Lowered(value)) > 0;
}

}  // namespace quarlin
