// The generator: turns the form text lines of the left pane into Object Pascal source lines in
// the right pane, a procedure CreateForm_<form> (or a unit around it) that builds the form at
// run time. Each run reads the form into its model, takes the settings as they stand and asks
// its questions through the prompts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "generator/procedure_writer.h"
#include "generator/prompts.h"
#include "generator/settings.h"
#include "readers/form_text.h"
#include "support/line_list.h"

namespace quarlin {

class Generator {
 public:
  // `formText` is read only; `output` receives the generated lines; the companion file is read
  // from `files`.
  Generator(const FormText& formText, LineList& output, Prompts& prompts, const FileSystem& files = Disk());

  // A whole run: asks whether to keep output still in the right pane, and generates. False
  // when the user kept the output: nothing was generated, and what Notices() holds is the last
  // run's. On an error the output keeps the lines written so far.
  bool StartGeneration(const Settings& settings);

  // The form's name in the code of the last run (UnnamedN for a form without a header).
  const std::string& FormName() const { return formName_; }
  // The components the last run created, the form not counted.
  int ComponentCount() const { return record_.componentCount; }
  // The last run met inherited or inline objects: parts of an ancestor form or of frames, whose
  // other components are in the ancestor's form file, not in this one.
  bool SawAncestorParts() const { return record_.sawAncestorParts; }
  // What the last run left out because the generated code has no way to write it. A run that
  // SawAncestorParts() is told of before these (kAncestorPartsNotice, conversion/convert_form.h).
  const std::vector<std::string>& Notices() const { return record_.notices; }

 private:
  void GenerateSource(const Settings& settings);
  // Unit mode: the heading with the uses clause, up to "implementation".
  void WriteUnitHead(const Settings& settings, const std::string& name, Sections& sections);

  const FormText& formText_;
  LineList& output_;
  Prompts& prompts_;
  const FileSystem& files_;
  std::string formName_;
  RunRecord record_;
};

// The name a named unit heading gives the unit (Settings::namedUnit) of the form named `formName`
// in the code: that of the unit's file, or, made a unit name, that of the form file or the form.
std::string UnitNameOf(const Settings& settings, std::string_view formName);

// Whether `line` is the header comment the generator writes over the procedure, in either form:
// "{** Runtime Form Creation Procedure - Parsed from NAME **}", or "//** ... NAME **" where the
// name could not stand in braces. Told by the fixed text up to and including "Parsed from ".
bool IsHeaderCommentLine(std::string_view line);

}  // namespace quarlin
