// Code that compiles and builds the same form: each component is created as what it is. A
// control is placed on its parent; a non-visual component gets no parent and loses the
// design-time position the form file keeps for it; a menu item is added to its menu or its
// parent item; a child that its owner holds in a list of its own (an action, a field) is tied
// to it by the property that puts it there. Naming a control whose text is empty copies the
// name into the text, which loading a form file does not do; where the form text gives no
// text, it is emptied again.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "generator/component_classes.h"
#include "generator/procedure_writer.h"

namespace quarlin {

// What each component the survey found is, from the class tables and its own property lines.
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

  // Some property lines that end with "(" are held back or set later, and their lines are read
  // as lines of their own.
  bool OpensNoList(int surveyed, const PropertyLine& property) const override;

 private:
  const FormModel& model_;
  std::vector<Kind> kinds_;
};

class CompilableWriter final : public ProcedureWriter {
 public:
  CompilableWriter(const FormModel& model, const ComponentKinds& kinds, const Settings& settings, Prompts& prompts,
                   Sections& sections, RunRecord& record);

 private:
  void OpenComponent(int index, const std::string& name) override;
  void CollectionOpened(std::string_view path) override;
  bool OwnProperty(const PropertyLine& property, std::string& rewritten, bool& event) override;
  void AppendValue(std::string& out, std::string_view text, std::size_t equals) override;
  void WriteListItems(const std::string& prefix, int first, int last, std::size_t indentation) override;
  bool Streamed(std::string_view path) const override;
  void WriteHeld() override;
  void WriteFinal() override;
  void TakeFinalsOf(ProcedureWriter& before) override;
  bool Holding() const override { return !held_.empty(); }

  // A value Null was written: the code needs the unit Variants, which declares it. Told once a
  // run, unless the unit's own uses clause names Variants.
  void NeedsVariants();
  int OwnerSurvey() const { return model_.Components()[static_cast<std::size_t>(Owner())].surveyed; }

  const ComponentKinds& kinds_;
  bool variantsTold_ = false;
  // TabOrder assignments, written once every control exists, and ItemIndex ones.
  std::vector<std::pair<long long, std::string>> tabOrders_;
  std::vector<std::string> itemIndexes_;
  // Lines held back to the end of the current with-block.
  std::vector<std::string> held_;
};

}  // namespace quarlin
