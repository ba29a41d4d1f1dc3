// The run: its start, the model of the form, the skeleton of the procedure (or unit) and its
// closing lines around the body the writer of the chosen output writes.
#include "generator/generator.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "generator/compilable_writer.h"
#include "generator/default_writer.h"
#include "generator/pas_file.h"
#include "generator/pascal_text.h"
#include "generator/body_parts.h"
#include "generator/uses_import.h"
#include "files/file_access.h"
#include "model/form_model.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {
// The header comment's text after its "{" or "//", up to the file's name.
constexpr std::string_view kHeaderText = "** Runtime Form Creation Procedure - Parsed from ";

// Whether the lines `first` on of `section` name the unit Variants (also as System.Variants).
bool NamesVariants(const Section& section, int first) {
  for (int i = first; i < section.Count(); ++i) {
    const std::string line = Lowered(section.Line(i));
    for (std::size_t at = line.find("variants"); at != std::string::npos; at = line.find("variants", at + 1)) {
      const std::size_t end = at + 8;
      if ((at == 0 || !IdentifierChar(line[at - 1])) &&
          (end == line.size() || (!IdentifierChar(line[end]) && line[end] != '.')))
        return true;
    }
  }
  return false;
}
// The names (units, with their dots) the lines `first` on of `section` hold after "uses", in
// lower case.
std::vector<std::string> ClauseNames(const Section& section, int first) {
  std::vector<std::string> names;
  for (int i = first; i < section.Count(); ++i) {
    const std::string line = Lowered(section.Line(i));
    std::size_t at = 0;
    while (at < line.size()) {
      if (!IdentifierChar(line[at])) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && (IdentifierChar(line[end]) || line[end] == '.')) ++end;
      if (line.compare(at, end - at, "uses") != 0) names.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return names;
}
}  // namespace

Generator::Generator(const FormText& formText, LineList& output, Prompts& prompts, const FileSystem& files)
    : formText_(formText), output_(output), prompts_(prompts), files_(files) {}

bool Generator::StartGeneration(const Settings& settings) {
  prompts_.RunStarting();
  record_.componentCount = 0;
  record_.sawAncestorParts = false;
  if (!output_.Empty()) {
    if (prompts_.Ask(questions::SaveChanges()) != Answer::No) return false;
    output_.Clear();
  }
  GenerateSource(settings);
  return true;
}

void Generator::WriteUnitHead(const Settings& settings, const std::string& name, Sections& sections) {
  Section& head = sections[SectionName::UnitHead];
  head.Add(settings.namedUnit ? "unit " + UnitNameOf(settings, name) + ";" : std::string("unit"));
  head.Add("");
  head.Add("interface");
  head.Add("");
  // Without a form file path there is no companion file to take the clause from.
  const std::string uses = settings.usesFile.empty() && !settings.formFilePath.empty()
                               ? CompanionPath(settings.formFilePath)
                               : settings.usesFile;
  const int clause = head.Count();
  if (!uses.empty()) {
    // The questions about a missing file are asked over the lines written so far, and a clause
    // that fails leaves its lines found so far in view.
    sections.Show();
    try {
      ImportUses(uses, prompts_, [&](std::string_view line) { head.Add(line); }, files_, settings.usesLimit,
                 settings.usesFile.empty() ? PathFrom::Run : PathFrom::User);
    } catch (...) {
      sections.Show();
      throw;
    }
  }
  record_.usesNameVariants = NamesVariants(head, clause);
  record_.usesNames = ClauseNames(head, clause);
  head.Add("");
  head.Add("Procedure CreateForm_" + name + ";");
  head.Add("");
  head.Add("implementation");
  head.Add("");
}

void Generator::GenerateSource(const Settings& settings) {
  const unsigned threads = settings.reading.threads;
  FormModel model(formText_, FormModel::Reading{settings.compilable}, threads);
  // Compilable code takes some property lines that end with "(" otherwise than the default
  // output does: from the first it takes so, the model reads on by its rule.
  std::optional<ComponentKinds> kinds;
  if (settings.compilable) {
    kinds.emplace(model, settings.classes.get());
    model.ApplyListRule(*kinds);
  }
  const Component& form = model.Components().front();
  if (form.word == HeaderWord::Inherited || form.word == HeaderWord::Inline) record_.sawAncestorParts = true;
  formName_ = form.CodeName();
  const std::string& name = formName_;
  record_.usesNameVariants = false;
  record_.usesNames.clear();
  record_.neededUnits.clear();

  Sections sections(output_);
  // A line of the body for most elements, a few more for each component; room that is not
  // written costs nothing.
  sections[SectionName::Body].Reserve(model.Elements().size() + 6 * model.Components().size() + 64);
  sections[SectionName::Declarations].Reserve(model.Components().size() + 1);
  if (settings.mode == Mode::Unit) WriteUnitHead(settings, name, sections);
  // The file's name stands in a comment: a line break in it would end the comment, and a name
  // that cannot stand in braces gets a comment to the end of the line.
  std::string label = settings.label ? *settings.label
                                     : settings.formFilePath.empty() ? "stdin" : FileNamePart(settings.formFilePath);
  for (char& c : label)
    if (static_cast<unsigned char>(c) < 32) c = '_';
  Section& comment = sections[SectionName::Comment];
  if (FitsBraceComment(label)) {
    comment.Add("{" + std::string(kHeaderText) + label + " **}");
  } else {
    comment.Add("//" + std::string(kHeaderText) + label + " **");
  }
  comment.Add("");
  sections[SectionName::Procedure].Add("Procedure CreateForm_" + name + ";");
  sections[SectionName::VarHead].Add("Var");
  // A frame is made as a frame, which compilable code knows from the properties it gives.
  const bool frame = kinds && kinds->RootIsFrame();
  sections[SectionName::Declarations].Add("  " + name + (frame ? " : TFrame;" : " : TForm;"));
  Section& body = sections[SectionName::Body];
  body.Add("Begin");
  body.Add("  " + name + (frame ? " := TFrame.Create(Application);" : " := TForm.CreateNew(Application);"));
  body.Add("  with " + name + " do begin");
  sections.Show();
  prompts_.OutputChanged();

  record_.notices.clear();
  try {
    const WriterMaker make = [&](Sections& into, RunRecord& record) -> std::unique_ptr<ProcedureWriter> {
      if (kinds) return std::make_unique<CompilableWriter>(model, *kinds, settings, prompts_, into, record);
      return std::make_unique<DefaultWriter>(model, settings, prompts_, into, record);
    };
    // A run that asks questions asks them in order, on one thread.
    const bool asks = settings.strings == Inclusion::Ask || settings.binary == Inclusion::Ask;
    if (threads <= 1 || asks || !WriteBodyInParts(model, settings, threads, make, sections, record_))
      make(sections, record_)->WriteBody();
  } catch (...) {
    // The right pane keeps what was written, in its places.
    sections.Show();
    throw;
  }

  // Units the compilable output needs besides those of the unit's own uses clause.
  if (!record_.neededUnits.empty()) {
    std::sort(record_.neededUnits.begin(), record_.neededUnits.end());
    record_.neededUnits.erase(std::unique(record_.neededUnits.begin(), record_.neededUnits.end()),
                              record_.neededUnits.end());
    std::string uses = "uses ";
    for (std::size_t i = 0; i < record_.neededUnits.size(); ++i)
      uses += (i ? ", " : "") + record_.neededUnits[i];
    sections[SectionName::MoreUses].Add(uses + ";");
    sections[SectionName::MoreUses].Add("");
  }
  Section& closing = sections[SectionName::Closing];
  closing.Add("");
  // A frame has no ShowModal, and is shown only on a parent: the line would not compile.
  if (settings.showModal && frame)
    record_.notices.push_back(name + " is a frame, which is shown only on a parent: the code has no Showmodal line; "
                                     "set the frame's Parent to a form of yours to show it");
  else if (settings.showModal)
    closing.Add(name + ".Showmodal;");
  if (settings.freeForm) closing.Add(name + ".Free;");
  closing.Add("");
  closing.Add("end;");
  if (settings.mode == Mode::Unit) {
    closing.Add("");
    closing.Add("end.");
  }
  sections.ShowLast();
}

std::string UnitNameOf(const Settings& settings, std::string_view formName) {
  // Without a file of its own, the unit is named after the form file, or the form, made a name.
  if (!settings.unitFile.empty()) return UnitNameForPath(settings.unitFile);
  return SuggestedUnitName(!settings.formFilePath.empty() ? UnitNameForPath(settings.formFilePath) : formName);
}

bool IsHeaderCommentLine(std::string_view line) {
  if (line.starts_with('{')) {
    line.remove_prefix(1);
  } else if (line.starts_with("//")) {
    line.remove_prefix(2);
  } else {
    return false;
  }
  return line.starts_with(kHeaderText);
}

}  // namespace quarlin
