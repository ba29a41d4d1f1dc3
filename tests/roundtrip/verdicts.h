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

// The expected verdicts: one line per form, its file name and a stage word; "#" starts a
// comment. Throws std::runtime_error on a line it cannot read.
std::map<std::string, Stage> ParseExpected(const std::string& text);

}  // namespace quarlin::roundtrip
