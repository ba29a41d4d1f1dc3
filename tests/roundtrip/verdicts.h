// How far one form got through the round trip, how that is told, and the expected verdicts
// recorded in the project.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarlin::roundtrip {

// In the order of how far a form gets; a form that falls to an earlier stage has regressed.
enum class Stage { NotConverted, NotCompiled, RunFailed, Different, Same };

// "not-converted", "not-compiled", "run-failed", "different", "same": the words of the expected
// verdicts file.
const char* StageWord(Stage stage);
std::optional<Stage> StageFromWord(const std::string& word);

struct Verdict {
  Stage stage = Stage::NotConverted;
  // The converter's or compiler's first message, the run's failure, the first difference.
  std::string detail;
  // Compilation failed only on the lines that compile for controls alone (CompileFailure), or
  // on those among others.
  bool notAControl = false;
  bool anyNotAControl = false;
  // The form holds a collection, which the converter once refused; the summary counts these apart.
  bool collections = false;
  // It did not compile for a reference to another form (Loadability::otherForms).
  bool otherForm = false;
};

// "converted, compiled, ran, same" and the like, with the detail.
std::string VerdictText(const Verdict& verdict);

// The reason a verdict is counted under in the summary: the detail with what varies from form
// to form (places, names, numbers) taken out.
std::string Reason(const Verdict& verdict);

// A compiler's output: the first error, and whether every error, or any, is one of a component
// that is not a control: an error on its Parent line, its emptied text or its design-time Left
// and Top (`includeLines` are the lines of the included generated file, `includeName` its file
// name as the compiler writes it). The first error that is not of that kind, when there is one.
// Nothing when the output holds no error.
struct CompileFailure {
  std::string message;
  bool notAControl = false;
  bool anyNotAControl = false;
  // The form holds a collection, which the converter once refused; the summary counts these apart.
  bool collections = false;
};
std::optional<CompileFailure> ReadCompilerOutput(const std::string& output, const std::string& includeName,
                                                 const std::vector<std::string>& includeLines);

// Whether the LCL has a form's classes and properties, told apart from how well we convert it:
// a probe program registers the classes the form's own text names and loads the original form
// file with the LCL's reader as the round trip does, in two runs. Only a form the probe loads,
// the same both times, and that refers to no other form, can come out the same; the summary
// counts the others apart, by reason.
struct Loadability {
  bool loads = false;
  // The classes the probe did not compile for: ones the LCL does not have. Sorted.
  std::vector<std::string> missingClasses;
  // Otherwise why not: the reader's message ("load: EReadError: ..."), the probe's other
  // compiler error, or the conversion's failure when no class is known.
  std::string detail;
  // The LCL reads it, but not the same in two runs (an image list's data, decoded differently
  // each time): no output can be told the same or not. `detail` is the first difference.
  bool readsDifferently = false;
  // The LCL reads it, but it refers to components of other forms or data modules (their names,
  // as the converter's notices tell them): its procedure compiles only inside its project.
  std::vector<std::string> otherForms = {};
};

// The units the converter's messages `errors` tell the code needs ("the code compiles where the
// uses clause names Variants, GraphType").
std::vector<std::string> NeededUnits(const std::string& errors);

// The handlers the converter's messages tell the code assigns to events, with their types
// ("... handlers of these names and types, which the code takes from where it stands:
// Button1Click: TNotifyEvent, Edit1Change: TNotifyEvent").
std::vector<std::pair<std::string, std::string>> AssignedHandlers(const std::string& errors);

// The other forms the converter's messages `errors` name: each "refers to another form: NAME".
std::vector<std::string> OtherForms(const std::string& errors);

// "loads", or "the LCL does not have TSynEdit, TSynMemo", or "the LCL reads it differently
// each time: " and the difference, or "refers to another form: MastData", or the detail.
std::string LoadabilityText(const Loadability& loadability);

// The reason a form the probe does not load is counted under: "a class the LCL does not have",
// "the LCL reads it differently each time", "refers to another form", or the reader's message without the object it was reading ("load: EReadError: Unknown
// property: \"TabOrder\"").
std::string LoadabilityReason(const Loadability& loadability);

// The probe's compiler output: the classes it names as not found, or its first other error.
// Nothing when the output holds no error.
std::optional<Loadability> ReadProbeCompilerOutput(const std::string& output);

// What the expected verdicts record of a form: the stage of each output, and whether the probe
// loads it. A line of the older kind gives the default output's stage alone.
struct ExpectedVerdict {
  Stage defaultOutput = Stage::NotConverted;
  std::optional<Stage> compilable;
  std::optional<bool> loads;
  std::optional<Stage> events;  // the compilable output with its events assigned
};

// The expected verdicts: one line per form, "NAME DEFAULT COMPILABLE LOADS EVENTS": its file name,
// the stage words of the default and the compilable output, "loadable" or "not-loadable", and
// the stage of the compilable output with its events assigned; the last three may be left out.
// "#" starts a comment. Throws std::runtime_error on a line it cannot read.
std::map<std::string, ExpectedVerdict> ParseExpected(const std::string& text);

// A line of the expected verdicts, without its line end.
std::string ExpectedLine(const std::string& name, const ExpectedVerdict& verdict);

// The round trip's findings for one form: the outputs and the probe.
struct FormOutcome {
  Verdict defaultOutput;
  Verdict compilable;
  Loadability loadability;
  Verdict events;  // the compilable output with --events assign
};

// What the probe found settles the outputs' verdicts: of a form the LCL reads differently each
// time, an output that came out the same did so by chance, and is made what it is sure to be,
// different, so that its record holds from run to run; of a form that refers to other forms, an
// output that does not compile for want of one is told as that (otherForm).
void Settle(FormOutcome& outcome);

// The form's findings against what was recorded for it (nothing recorded: anything goes), each
// finding one line naming the form: a regression when an output falls below its recorded stage
// or a form the probe loaded no longer loads; better when one got further or newly loads.
// `allSame` asks for the compilable output to be the same and the form to load, whatever the
// record says.
struct Comparison {
  std::vector<std::string> regressions;
  std::vector<std::string> better;
};
Comparison CompareWithExpected(const std::string& name, const FormOutcome& outcome,
                               const std::optional<ExpectedVerdict>& recorded, bool allSame);

}  // namespace quarlin::roundtrip
