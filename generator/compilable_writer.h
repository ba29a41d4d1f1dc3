// Code that compiles and builds the same form: each component is created as what it is. A
// control is placed on its parent; a non-visual component gets no parent and loses the
// design-time position the form file keeps for it; a menu item is added to its menu or its
// parent item; a child that its owner holds in a list of its own (an action, a field) is tied
// to it by the property that puts it there. Naming a control whose text is empty copies the
// name into the text, which loading a form file does not do; where the form text gives no
// text, it is emptied again.
//
// What the code must do besides to build what the LCL's reader builds comes from the class facts
// (generator/class_facts.h), rule by rule over them: which properties are events, which the
// library does not have, which values need a unit or their type's name, what a constructor or a
// setter does at run time and not while loading.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generator/class_facts.h"
#include "generator/component_classes.h"
#include "generator/procedure_writer.h"

namespace quarlin {

// What each component the survey found is, from the class tables, the class facts and its own
// property lines.
class ComponentKinds final : public FormModel::ListRule {
 public:
  struct Kind {
    ComponentKind kind = ComponentKind::Control;
    std::string_view childProperty;
    bool keepsText = false;
  };
  ComponentKinds(const FormModel& model, const ComponentClasses* classes);

  // The surveyed component's kind; that of an unknown control for -1.
  const Kind& Of(int surveyed) const;
  std::string_view ClassName(int surveyed) const;
  const SurveyedComponent* Info(int surveyed) const;
  // The class facts of the surveyed component, nullptr where they do not know its class. The
  // form (0) is a frame or a form of the library.
  const FactClass* Facts(int surveyed) const;
  // The root is a frame: it gives a property a frame has and a form does not (a TabOrder).
  bool RootIsFrame() const { return rootIsFrame_; }

  // Some property lines that end with "(" are held back or set later, and their lines are read
  // as lines of their own.
  bool OpensNoList(int surveyed, const PropertyLine& property) const override;

 private:
  const FormModel& model_;
  std::vector<Kind> kinds_;
  std::vector<const FactClass*> facts_;
  bool rootIsFrame_ = false;
};

class CompilableWriter final : public ProcedureWriter {
 public:
  CompilableWriter(const FormModel& model, const ComponentKinds& kinds, const Settings& settings, Prompts& prompts,
                   Sections& sections, RunRecord& record);

 private:
  void OpenComponent(int index, const std::string& name) override;
  void FormOpened() override;
  void CollectionOpened(std::string_view path, bool empty) override;
  std::string AddedItem(std::string_view collection) override;
  void ItemOpened() override;
  void CollectionClosed() override;
  bool OwnProperty(const PropertyLine& property, std::string& rewritten, bool& event) override;
  bool OwnItemProperty(const PropertyLine& property, bool event) override;
  bool EventProperty(const PropertyLine& property) const override;
  void AppendValue(std::string& out, std::string_view text, std::size_t equals) override;
  void WriteListItems(const std::string& prefix, int first, int last, std::size_t indentation) override;
  bool Streamed(std::string_view path) const override;
  void WriteHeld() override;
  void WriteAfterBlock() override;
  void WriteFinal() override;
  void TakeFinalsOf(ProcedureWriter& before) override;
  bool Holding() const override { return !held_.empty() || !after_.empty(); }

  // A value Null was written: the code needs the unit Variants, which declares it. Told once a
  // run, unless the unit's own uses clause names Variants.
  void NeedsVariants();
  int OwnerSurvey() const { return model_.Components()[static_cast<std::size_t>(Owner())].surveyed; }
  // The class facts of the object the current line sets a property of: the component's class,
  // or the item class of the collection open; nullptr where the facts do not know it.
  const FactClass* CurrentFacts() const { return FactsThrough(items_.size()); }
  // Those of the component open, through the item classes of the first `collections` open.
  const FactClass* FactsThrough(std::size_t collections) const;
  // What the code sets first in a component's block, and gives back, for what its class's
  // constructor and setters do at run time and not while loading.
  void WriteMeasured(int survey, const FactClass& facts);
  // Whether a property the form text gives besides `setter` changes `changed` when set.
  bool ChangedByGiven(int survey, const FactClass& facts, std::string_view changed, std::string_view setter) const;
  // A binary value on the line itself ("Icon.Data = {0754...}", "{}"): true when it was one.
  bool OneLineBinary(const PropertyLine& property);
  // A value naming a component, or the form: the component's line, -1 for no such name.
  int ReferencedHeader(std::string_view value) const;
  // Notes what the value of the property `path` of `facts` needs: the unit of its type.
  void NoteValueUnit(const FactClass* facts, std::string_view path, std::string_view type);

  const ComponentKinds& kinds_;
  const ClassFacts& facts_;
  bool variantsTold_ = false;
  // TabOrder assignments, written once every control exists, and ItemIndex ones.
  std::vector<std::pair<long long, std::string>> tabOrders_;
  std::vector<std::string> itemIndexes_;
  // Lines held back to the end of the current with-block, and those written after it.
  std::vector<std::string> held_;
  std::vector<std::string> after_;
  // References written once every component exists: from collection items, and to components
  // made further down with what the setter changes that the form text gives set again after.
  std::vector<std::string> references_;
  // References from items to components not made yet, by the header line of the component: set
  // as soon as it is made, before it is placed (a cool bar gives a control placed on it a band
  // of its own unless a band holds it already).
  std::map<int, std::vector<std::string>> itemReferences_;
  // The child of the form the component with that header line belongs to (its own line for one).
  int ChildOfFormAt(int headerLine) const;
  // The items of the collections open: each collection's path from the component and the index
  // of its item open.
  std::vector<std::pair<std::string, int>> items_;
  // Handlers the assigned events name, with their types; the units values need, with the types
  // that need them.
  std::map<std::string, std::string> handlers_;
  std::map<std::string, std::set<std::string>> units_;
  // The units a form's unit names anyway, in lower case: those of the classes the code makes, of
  // the root's ancestry, and those a form's unit names as Delphi and Lazarus make it.
  std::set<std::string> classUnits_;
};

}  // namespace quarlin
