// The component library as the class facts tell it (facts/class-facts.txt, made from the LCL and
// its packages: their classes' RTTI, and what instances of them measure), compiled in. For each
// class: its ancestry and unit, its published properties with their kinds and types, what naming
// an instance copies the name into, the properties it keeps for the form file alone, the values
// its constructor leaves otherwise than loading does, the setters that change other properties at
// run time and not while loading, and its collections' item classes. For each enumeration: its
// unit and values.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarlin {

enum class FactKind : std::uint8_t {
  Event,
  Boolean,
  Enumeration,
  Set,
  Integer,
  Char,
  Float,
  String,
  Variant,
  Component,  // a reference to a component
  Strings,
  Collection,
  Graphic,  // a picture, bitmap, icon
  Font,
  Persistent,  // another object the component owns
  Other,
};

struct FactProperty {
  std::string_view name;
  FactKind kind = FactKind::Other;
  std::string_view type;  // TAlign; the class, for objects
  bool readOnly = false;
};

struct FactClass {
  std::string_view name, unit, package;
  const FactClass* parent = nullptr;
  bool registered = false;
  bool root = false;
  std::vector<FactProperty> properties;  // those it declares itself
  // What was measured on instances of it (registered classes only).
  std::vector<std::string_view> names;  // paths naming an instance copies the name into
  struct Definition {
    std::string_view path;
    bool binary = false;
  };
  std::vector<Definition> definitions;  // properties kept by the form file alone
  struct Value {
    std::string_view path, made, loaded;
  };
  std::vector<Value> loadedOtherwise;  // values the constructor leaves otherwise than loading
  struct Change {
    std::string_view path;
    std::string_view loaded;  // its value once loaded; empty when not known
  };
  struct Setter {
    std::string_view path;
    std::vector<Change> changes;
  };
  std::vector<Setter> setters;  // setting `path` at run time changes these, loading does not
  // Setting the first path changes the others, at run time and while loading alike.
  std::vector<std::vector<std::string_view>> alike;
  struct Items {
    std::string_view path, item;  // the collection's path, its item class
    bool cast = false;            // its Add is declared to give a TCollectionItem
  };
  std::vector<Items> items;
  std::vector<std::string_view> sized;  // setting these fails on an instance without a size

  // This class or one of its ancestors is named `ancestor` (in any letter case).
  bool InheritsFrom(std::string_view ancestor) const;
};

class ClassFacts {
 public:
  // Reads facts in the file's format.
  explicit ClassFacts(std::string text);
  // The facts compiled in.
  static const ClassFacts& Library();

  // The class of that name, in any letter case; nullptr when the facts do not have it.
  const FactClass* Find(std::string_view name) const;
  // The published property `name` of the class or its ancestors.
  const FactProperty* Property(const FactClass& type, std::string_view name) const;
  // The property the path (Font.Style, Header.Columns) of an instance names, through the classes
  // of the objects it passes; nullptr when the class's RTTI does not have it.
  const FactProperty* PropertyAt(const FactClass& type, std::string_view path) const;
  // Whether the path is a property the class (or an object it owns) keeps for the form file
  // alone (a grid's ColWidths, a picture's Data), and whether its data is binary.
  const FactClass::Definition* Definition(const FactClass& type, std::string_view path) const;
  // The item class of the collection at `path` of an instance; nullptr when not known.
  const FactClass* ItemClass(const FactClass& type, std::string_view path) const;
  // Whether the Add of the collection at `path` is declared to give a TCollectionItem, so that
  // code naming the item's own properties casts what it gives to the item class.
  bool AddNeedsCast(const FactClass& type, std::string_view path) const;

  struct Enumeration {
    std::string_view name, unit;
    std::vector<std::string_view> values;
  };
  // The enumeration of that type, or of the elements of that set type.
  const Enumeration* EnumerationOf(std::string_view type) const;
  // The enumerations that have a value of that name, in any letter case.
  const std::vector<const Enumeration*>& EnumerationsWith(std::string_view value) const;
  // A name the library gives an integer value (clRed, crHourGlass).
  bool IsConstant(std::string_view name) const;
  // The value of that enumeration type is a name some other unit of the library declares too:
  // written bare, the unit used last decides what it means.
  bool Ambiguous(std::string_view type, std::string_view value) const;

  // The packages, each with how many classes it registers; and how many classes there are.
  const std::vector<std::pair<std::string_view, int>>& Packages() const { return packages_; }
  std::size_t ClassCount() const { return classes_.size(); }

 private:
  std::string text_;
  std::deque<FactClass> classes_;
  std::unordered_map<std::string, FactClass*> byName_;  // by name in lower case
  std::deque<Enumeration> enumerations_;
  std::unordered_map<std::string, const Enumeration*> byType_;  // enumeration and set types
  std::unordered_map<std::string, std::vector<const Enumeration*>> byValue_;
  std::unordered_set<std::string> constants_;
  std::unordered_set<std::string> ambiguous_;  // "type.value" in lower case
  // What an object of a class defines, by "class.property" in lower case (tpicture.data).
  std::unordered_map<std::string, const FactClass::Definition*> ownedDefinitions_;
  std::vector<std::pair<std::string_view, int>> packages_;
};

}  // namespace quarlin
