// The generator: turns the form text lines of the left pane into Object Pascal source lines in
// the right pane, a procedure CreateForm_<form> (or a unit around it) that builds the form at
// run time. It owns the run state, reads the options at the moment of each decision and asks
// its questions through the prompts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/line_list.h"
#include "generator/component_classes.h"
#include "generator/generation_options.h"
#include "generator/generation_state.h"
#include "generator/prompts.h"

namespace quarlin {

struct CodePage;

class Generator {
 public:
  // `formText` is read only; `output` receives the generated lines.
  Generator(const LineList& formText, LineList& output, const GenerationOptions& options, Prompts& prompts);

  // The name the header comment gives the form file (the caption over the left pane).
  void SetFormFileLabel(std::string label) { formFileLabel_ = std::move(label); }
  // The form file's path; unit mode takes the uses clause of the Pascal file beside it.
  void SetFormFilePath(std::string path) { formFilePath_ = std::move(path); }
  // A Pascal file to take the uses clause from instead; empty for the companion file.
  void SetUsesFile(std::string path) { usesFile_ = std::move(path); }
  // The classes compilable code is written for; the standard ones when none are set. Must
  // outlive the generator's runs.
  void SetComponentClasses(const ComponentClasses* classes) { classes_ = classes; }
  // The code page setting the form file was read with (TextFormOptions::codePage), the code page
  // of the 8-bit strings of the form text: compilable code writes their characters in UTF-8 for
  // Free Pascal. nullptr (automatic) for Windows-1252, which is also what an automatic reading
  // gives text forms that are not UTF-8; a text form that is UTF-8 has only ASCII 8-bit strings.
  void SetCodePage(const CodePage* page) { codePage_ = page; }

  GenerationState& State() { return state_; }
  // The components the last run created, the form not counted.
  int ComponentCount() const { return componentCount_; }
  // The last run met inherited or inline objects: parts of an ancestor form or of frames, whose
  // other components are in the ancestor's form file, not in this one.
  bool SawAncestorParts() const { return sawAncestorParts_; }
  // What the last run left out because the generated code has no way to write it. A run that
  // SawAncestorParts() is told of with kAncestorPartsNotice before these.
  const std::vector<std::string>& Notices() const { return notices_; }
  const GenerationState& State() const { return state_; }

  // A whole run: resets the state, asks whether to keep output still in the right pane, and
  // generates. Set State().UnitMode first. False when the user kept the output: nothing was
  // generated, and what Notices() holds is the last run's.
  bool StartGeneration();
  // The skeleton, the translation of every line, the closing lines.
  void GenerateSource();
  // Translates the form text from State().LineIndex to its last line.
  void TranslateLines();
  // The declaration, creation and with-block opening of the object at State().LineIndex.
  void CreateComponentLines();
  // One multi-line value, lines firstLine to lastLine: 1 a string list, 2 binary data.
  void TranslateBlock(int firstLine, int lastLine, int kind);
  // Appends the digits of the binary value on lines firstLine to lastLine to HexDigits.
  void CollectHexDigits(int firstLine, int lastLine);

 private:
  struct Header {
    std::string name;
    std::string className;
    // The form text gave no name; `name` is made up for the generated code.
    bool nameless = false;
  };
  // The length of the header word ("object", "inherited", "inline", in any letter case,
  // followed by a blank) at position `at` of `line`; 0 when there is none.
  static std::size_t HeaderWordLength(std::string_view line, std::size_t at);
  // Whether the object whose header is at `headerLine` has a Caption or Text line of its own.
  bool GivesText(int headerLine) const;
  // The name and class of the object header at `line`, if it is one.
  bool ParseHeader(std::string_view line, Header& header);
  // Appends the assignment of a property line; false when the options leave it out. `event`:
  // the line sets an event although its text does not begin with "On".
  bool AppendAssignment(std::string_view text, bool event = false);
  // The choice by option for one multi-line value: left out, asked about (`question` of the
  // innermost object), or included. True when it is to be translated.
  bool IncludeBlock(bool omit, bool ask, bool include, Message (*question)(const std::string& object));
  // For compilable code: what each component is, from the class tables and from its own
  // property lines, found in one pass over the form text before it is translated.
  struct ComponentInfo {
    std::string className;
    ComponentKind kind = ComponentKind::Control;
    std::string childProperty;
    bool keepsText = false;
    bool givesText = false;  // a Caption or Text line of its own
    bool givesWidth = false, givesHeight = false;
    bool constrained = false;  // Constraints lines of its own
    // The paths of its own property lines, in lower case, and the value of each that a setter
    // with side effects (kSideEffects) is about.
    std::vector<std::string> givenPaths;
    std::vector<std::pair<std::string, std::string>> sideEffectValues;
    bool Gives(std::string_view path) const;
  };
  // Fills components_ and formInfo_, which the run starts empty.
  void SurveyComponents();
  // What compilable code makes of the property line `text` of the innermost component: keeps
  // it (as `rewritten`), leaves it out, writes it for Delphi alone, assigns the TabOrder or
  // ItemIndex `rewritten` once every component and its items exist, or holds a position or
  // size back to the end of the block, after the constraints that limit it.
  enum class Rewrite { Keep, Drop, DelphiOnly, TabOrder, ItemIndex, Hold };
  Rewrite CompilableRewrite(std::string_view text, std::string& rewritten) const;
  // `value` with every character above ASCII in its strings written as the #codes of its UTF-8
  // bytes, which the LCL's strings hold, those of 8-bit strings taken in the code page; false
  // when it has none.
  bool Utf8Strings(std::string_view value, std::string& out) const;
  // A value for Delphi and one for Free Pascal where their strings differ.
  std::string ForBothCompilers(std::string_view value) const;
  // `value` with the braces and stars of its strings written as #codes.
  static std::string CommentCharsAsCodes(std::string_view value);
  // Whether `text` can stand in a brace comment that is to end at the "}" written after it,
  // whichever compiler reads it: it holds no "{", "}" or "(*". A text that cannot is commented
  // out to the end of its line instead.
  static bool FitsBraceComment(std::string_view text);
  // A path whose last part names an event (OnClick, OKButton.OnClick).
  static bool EventPath(std::string_view path);
  // The lines after the with-line of the component `name` at State().LineIndex: what ties it
  // to `parent`, its Name, and what empties its text again.
  void AppendCompilableOpening(const std::string& name, const std::string& parent, bool nameless);
  // The form text line of each named object's header, by its name in lower case.
  void FindHeaders();
  // The assignment of `text`, a property line of the object `owner`, written after the last
  // component's block when its value names a component whose header comes after `line`: that
  // component does not exist yet where the line stands.
  bool DeferForwardReference(std::string_view text, const std::string& owner, int line);
  // A value Null was written: the code needs the unit Variants, which declares it. Told once a
  // run, unless the unit's own uses clause names Variants.
  void NeedsVariants();
  // Whether the uses clause written from lines `first` on, to the output's end, names the unit
  // Variants (also as System.Variants).
  bool UsesNameVariants(int first) const;
  // Notes, once a run for each, the other form or data module whose component the value of the
  // property line `text` (on form text line `line`) names, as in DataSource =
  // MastData.ItemsSource: the line is right inside its project, but the procedure compiles only
  // where the unit that declares that form is used.
  void NoteOtherForm(std::string_view text, int line);
  void TranslateStringList(int firstLine, int lastLine);
  void TranslateBinary(int firstLine, int lastLine);
  void Append(std::string line) { output_.Add(std::move(line)); }
  // Sets the indentation of the statements written next: four blanks in a component's block,
  // two more for each collection item open around them.
  void SetItemDepth(std::size_t depth) { statementIndent_.assign(4 + 2 * depth, ' '); }

  const LineList& formText_;
  LineList& output_;
  const GenerationOptions& options_;
  Prompts& prompts_;
  std::string formFileLabel_;
  std::string formFilePath_;
  std::string usesFile_;
  GenerationState state_;
  // Numbers the names given to nameless objects in a run.
  int unnamedCounter_ = 0;
  int componentCount_ = 0;
  bool sawAncestorParts_ = false;
  std::vector<std::string> notices_;
  bool usesNameVariants_ = false;
  bool variantsTold_ = false;
  std::string statementIndent_ = "    ";
  std::unordered_map<std::string, int> headerLines_;
  std::vector<std::uint64_t> headerFilter_;  // a bit per hash of a name in headerLines_
  std::vector<std::string> deferred_;
  std::vector<std::string> otherForms_;  // those NoteOtherForm noted, in lower case
  const ComponentClasses* classes_ = nullptr;
  const CodePage* codePage_ = nullptr;
  // The survey, by header line, and the components open around the current line, the form first.
  std::unordered_map<int, ComponentInfo> components_;
  ComponentInfo formInfo_;
  std::vector<const ComponentInfo*> openComponents_;
  // TabOrder assignments in compilable code, written once every control exists.
  std::vector<std::pair<long long, std::string>> tabOrders_;
  std::vector<std::string> itemIndexes_;
  // Lines held back to the end of the current with-block.
  std::vector<std::string> heldLines_;
  // The procedure that reads a binary property through a component stream is still to be written.
  bool readerPending_ = true;
};

// What a run that met inherited or inline objects says of its form file, after the file's name.
inline constexpr char kAncestorPartsNotice[] =
    "it takes components from an ancestor form or a frame (inherited or inline objects); the components it does "
    "not change are in the ancestor's form file, not in this one, and the generated code does not create them";

// Whether `line` is the header comment the generator writes over the procedure, in either form:
// "{** Runtime Form Creation Procedure - Parsed from NAME **}", or "//** ... NAME **" where the
// name could not stand in braces. Told by the fixed text up to and including "Parsed from ".
bool IsHeaderCommentLine(std::string_view line);

}  // namespace quarlin
