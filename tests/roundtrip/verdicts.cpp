/*
 * Turns the text of compiler runs and converter messages into structured findings for one form,
 * words those findings for a report, and measures them against recorded verdicts.
 * ReadCompilerOutput and ReadProbeCompilerOutput pick the telling error out of an output; Reason
 * and LoadabilityReason then reduce the details to texts that are equal for forms failing alike.
 * ParseExpected and ExpectedLine read and write the record, and CompareWithExpected sets a
 * FormOutcome against it. Settle edits the outcome in place, so it belongs after the loadability
 * is filled in and before reasons are counted or the comparison is made. The functions keep no
 * state between calls.
 */
#include "roundtrip/verdicts.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace quarlin::roundtrip {

namespace {
const char* const kReadsDifferently = "the LCL reads it differently each time";
const char* const kOtherForm = "refers to another form";
// Indexed by the numeric value of Stage, so the words must stand in the order of the enumerators.
// They are also what ParseExpected accepts: changing one makes existing records unreadable.
const char* const kStageWords[] = {"not-converted", "not-compiled", "run-failed", "different", "same"};

// Takes blanks, tabs and carriage returns off both ends. Text of nothing else gives an empty
// string; the early return is needed because substr throws when it starts at npos.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The lines the generated code writes for every component, which compile only for controls:
// its parent, the emptied text, and the design-time position the form file gives non-visual
// components. The position's names are spelled as the form file spells them ("left" in some
// Lazarus forms), and Pascal takes them in any case.
bool IsControlLine(const std::string& line) {
  std::string text = Trimmed(line);
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  // The spacing counts: "parent:= " has no blank before the colon, "left := " has one. The
  // SetTextBuf line must match whole, so a call that sets a real text is not taken for a control
  // line.
  return text.rfind("parent:= ", 0) == 0 || text == "settextbuf('');" || text.rfind("left := ", 0) == 0 ||
         text.rfind("top := ", 0) == 0;
}

// The compiler's closing summaries, and the declarations a call's error lists after it: no
// error of their own.
bool IsSummaryOrDeclaration(const std::string& message) {
  // rfind with position 0 can match at the start alone, which makes it a test for a prefix; the
  // same idiom serves below.
  return message.rfind("There were ", 0) == 0 || message.rfind("Compilation aborted", 0) == 0 ||
         message.rfind("Found declaration: ", 0) == 0;
}
}  // namespace

const char* StageWord(Stage stage) { return kStageWords[static_cast<int>(stage)]; }

std::optional<Stage> StageFromWord(const std::string& word) {
  // The bound is the number of entries in kStageWords and of Stage's enumerators; a new stage has
  // to be added in all three places.
  for (int i = 0; i < 5; ++i)
    if (word == kStageWords[i]) return static_cast<Stage>(i);
  return std::nullopt;
}

std::string VerdictText(const Verdict& verdict) {
  switch (verdict.stage) {
    case Stage::NotConverted:
      return "not converted: " + verdict.detail;
    case Stage::NotCompiled:
      // otherForm is asked before notAControl, here as in Reason, so a verdict with both flags is
      // told and counted the same way.
      if (verdict.otherForm) return std::string("converted, not compiled: ") + kOtherForm + " (" + verdict.detail + ")";
      return "converted, not compiled: " +
             (verdict.notAControl ? "not a control (" + verdict.detail + ")" : verdict.detail);
    case Stage::RunFailed:
      return "converted, compiled, run failed: " + verdict.detail;
    case Stage::Different:
      return "converted, compiled, ran, different: " + verdict.detail;
    case Stage::Same:
      return "converted, compiled, ran, same";
  }
  // Reached only with a value outside the enumerators; the switch has no default, which lets a
  // compiler warn when a new stage is not handled.
  return {};
}

std::string Reason(const Verdict& verdict) {
  if (verdict.stage == Stage::Same) return "same";
  if (verdict.otherForm) return kOtherForm;
  if (verdict.notAControl) return "not a control";
  std::string text = verdict.detail;
  if (verdict.stage == Stage::Different) {
    // "Form1.Panel1.Caption: generated ..." counts under Caption; a child that differs under
    // "child".
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return text;  // no place: the reason itself (Settle's)
    std::string where = text.substr(0, colon);
    // In "Form1: child 2: generated absent" the first colon is followed by " child ", so the eight
    // characters compared match. Otherwise the part after the last dot is returned; without a dot,
    // rfind gives npos, npos + 1 wraps to 0 and the whole place is kept.
    if (text.compare(colon, 8, ": child ") == 0) return "child";
    return where.substr(where.rfind('.') + 1);
  }
  if (verdict.stage == Stage::NotCompiled) {
    // A class the LCL does not have, or the identifier of the first error, without its line.
    static const std::regex kUnknownClass(R"(^Identifier not found "\w+" at "\w+ : \w+;"$)");
    // The pattern wants the quoted source line to be a declaration such as "SynMemo1 : TSynMemo;".
    // An assignment has ":=" and does not match, so an unknown property is not counted as an
    // unknown class.
    if (std::regex_match(text, kUnknownClass)) return "a class the LCL does not have";
    // Cuts off the source line that ReadCompilerOutput appended; a message without one stays
    // whole, as substr accepts npos for its length.
    text = text.substr(0, text.find(" at \""));
    // The word boundaries spare digits inside names: "3" becomes "N", while "Button1" stays.
    return std::regex_replace(text, std::regex(R"(\b[0-9]+\b)"), "N");
  }
  // Places, quoted names and numbers vary from form to form.
  text = std::regex_replace(text, std::regex(R"(^(line \d+, column \d+|offset \d+): )"), "");
  text = std::regex_replace(text, std::regex(R"("[^"]*")"), "\"…\"");
  text = std::regex_replace(text, std::regex(R"(\bproperty [A-Za-z0-9_.]+)"), "property …");
  // Takes decimal and hexadecimal numbers, with or without "$", at the start or after a blank. The
  // captured blank is put back by $1, so "kind 14 (a" becomes "kind N (a".
  text = std::regex_replace(text, std::regex(R"((^| )\$?[0-9][0-9A-Fa-f]*\b)"), "$1N");
  return text;
}

// Goes through the output once, keeping the first error of any kind and the first one that is not
// on a control line. The second, when there is one, replaces the first at the end.
std::optional<CompileFailure> ReadCompilerOutput(const std::string& output, const std::string& includeName,
                                                 const std::vector<std::string>& includeLines) {
  // The groups are file, line number, severity and message; the column is optional. Warnings,
  // hints and progress lines do not match and are passed over.
  static const std::regex kError(R"(^(.*?)\((\d+)(?:,\d+)?\) (Error|Fatal): (.*)$)");
  std::optional<CompileFailure> failure;
  std::string firstOther;
  bool any = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch match;
    if (!std::regex_match(line, match, kError)) continue;
    const std::string message = match[4];
    // Without this a closing "There were 3 errors" would count as an error off the control lines
    // and clear notAControl.
    if (IsSummaryOrDeclaration(message)) continue;
    const std::size_t at = std::stoul(match[2]);
    const bool controlLine =
        match[1] == includeName && at >= 1 && at <= includeLines.size() && IsControlLine(includeLines[at - 1]);
    // Reason searches for this exact " at \"" to cut the source line off again, so the two must
    // change together.
    const std::string where = match[1] == includeName && at >= 1 && at <= includeLines.size()
                                  ? " at \"" + Trimmed(includeLines[at - 1]) + "\""
                                  : "";
    // notAControl starts as true provisionally; the first error off the control lines, this one
    // included, fills firstOther and so corrects it after the loop.
    if (!any) failure = CompileFailure{message + where, true, false};
    any = true;
    // Has to follow the assignment above, which gives failure its value on the first error.
    if (controlLine) failure->anyNotAControl = true;
    if (!controlLine && firstOther.empty()) firstOther = message + where;
  }
  // Errors without a place (a unit that is missing, the compiler itself) still fail.
  if (!any && output.find("Fatal: ") != std::string::npos) {
    // 7 is the length of "Fatal: ". If no newline follows, the computed length is still larger
    // than the rest of the text, and substr stops at the end. Summaries are not filtered here, so
    // "Fatal: Compilation aborted" alone is told as "Compilation aborted".
    const std::size_t fatal = output.find("Fatal: ");
    return CompileFailure{Trimmed(output.substr(fatal + 7, output.find('\n', fatal) - fatal - 7)), false};
  }
  // The new value is built in full before it is assigned, so anyNotAControl is still read from the
  // old one.
  if (failure && !firstOther.empty()) *failure = CompileFailure{firstOther, false, failure->anyNotAControl};
  return failure;
}

std::string LoadabilityText(const Loadability& loadability) {
  if (loadability.loads) return "loads";
  if (loadability.readsDifferently) return std::string(kReadsDifferently) + ": " + loadability.detail;
  if (!loadability.otherForms.empty()) {
    std::string text = kOtherForm;
    for (std::size_t i = 0; i < loadability.otherForms.size(); ++i)
      text += (i ? ", " : ": ") + loadability.otherForms[i];
    return text;
  }
  // With no class to name, the detail is the whole answer.
  if (loadability.missingClasses.empty()) return loadability.detail;
  std::string text = "the LCL does not have ";
  for (std::size_t i = 0; i < loadability.missingClasses.size(); ++i)
    text += (i ? ", " : "") + loadability.missingClasses[i];
  return text;
}

// Leaves out class names, form names and differences, so that forms failing for one cause fall
// under one text in a count.
std::string LoadabilityReason(const Loadability& loadability) {
  if (loadability.loads) return "loads";
  if (!loadability.missingClasses.empty()) return "a class the LCL does not have";
  if (loadability.readsDifferently) return kReadsDifferently;
  if (!loadability.otherForms.empty()) return kOtherForm;
  // The reader tells the object it was reading ("Error reading Form1.Panel1.Font: ..."); the
  // property or value it refuses is what counts.
  return std::regex_replace(loadability.detail, std::regex(R"(Error reading [\w.]+: )"), "");
}

namespace {
// The comma-separated list after `marker` on each line of `errors` that holds it.
std::vector<std::string> ListsAfter(const std::string& errors, const std::string& marker) {
  std::vector<std::string> items;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    // Everything after the marker up to the line's end is taken as the list, so a message must end
    // with its list.
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    std::istringstream list(line.substr(at + marker.size()));
    for (std::string item; std::getline(list, item, ',');) {
      item = Trimmed(item);
      // Drops empty and repeated items and keeps the order of first appearance.
      if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
  }
  return items;
}
}  // namespace

std::vector<std::string> NeededUnits(const std::string& errors) {
  return ListsAfter(errors, "the code compiles where the uses clause names ");
}

std::vector<std::pair<std::string, std::string>> AssignedHandlers(const std::string& errors) {
  std::vector<std::pair<std::string, std::string>> handlers;
  for (const auto& item : ListsAfter(errors, "handlers of these names and types, which the code takes from where it stands: ")) {
    // Splits "Button1Click: TNotifyEvent" into name and type at the first colon; an item without a
    // colon is passed over. Repeats were dropped as whole items, so one name with two types gives
    // two pairs.
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    handlers.emplace_back(Trimmed(item.substr(0, colon)), Trimmed(item.substr(colon + 1)));
  }
  return handlers;
}

std::vector<std::string> OtherForms(const std::string& errors) {
  // \w+ ends at the first character that cannot be in a name, so the bracketed explanation after
  // it stays out. The iterator keeps a pointer to the regex, which must therefore outlive the
  // loop.
  static const std::regex kNotice(R"(refers to another form: (\w+))");
  std::vector<std::string> forms;
  for (std::sregex_iterator at(errors.begin(), errors.end(), kNotice), end; at != end; ++at)
    if (std::find(forms.begin(), forms.end(), (*at)[1].str()) == forms.end()) forms.push_back((*at)[1]);
  return forms;
}

std::optional<Loadability> ReadProbeCompilerOutput(const std::string& output) {
  static const std::regex kError(R"(^.*?\(\d+(?:,\d+)?\) (Error|Fatal): (.*)$)");
  // The "re" delimiter is needed because the pattern itself holds )", which would end a plain raw
  // string.
  static const std::regex kNotFound(R"re(^Identifier not found "(\w+)"$)re");
  // A class of that name that is no persistent one (the LCL's TSynEditSearch, which Delphi's
  // SynEdit makes a component) is not the form's either.
  static const std::regex kNotPersistent(R"re(^Incompatible types: got "Class Of (\w+)" expected "TPersistentClass"$)re");
  // A set, since a class may be reported at several places, and since missingClasses is promised
  // sorted.
  std::set<std::string> missing;
  std::string firstOther;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch match;
    if (!std::regex_match(line, match, kError)) continue;
    // Copied out because match is used again below, with this string as the text its groups point
    // into.
    const std::string message = match[2];
    if (IsSummaryOrDeclaration(message)) continue;
    // The probe names nothing but the form's classes.
    if (std::regex_match(message, match, kNotFound) || std::regex_match(message, match, kNotPersistent))
      missing.insert(match[1]);
    else if (firstOther.empty()) firstOther = message;
  }
  if (firstOther.empty() && missing.empty() && output.find("Fatal: ") != std::string::npos) {
    const std::size_t fatal = output.find("Fatal: ");
    firstOther = Trimmed(output.substr(fatal + 7, output.find('\n', fatal) - fatal - 7));
  }
  // Missing classes take precedence: another error found beside them is not reported.
  if (!missing.empty()) return Loadability{false, {missing.begin(), missing.end()}, ""};
  if (!firstOther.empty()) return Loadability{false, {}, "the probe did not compile: " + firstOther};
  return std::nullopt;
}

namespace {
// ParseExpected tells optional fields apart by their words, so these two must differ from every
// stage word.
const char* const kLoadable = "loadable";
const char* const kNotLoadable = "not-loadable";
}  // namespace

std::map<std::string, ExpectedVerdict> ParseExpected(const std::string& text) {
  std::map<std::string, ExpectedVerdict> expected;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines are counted too, so the number in the error is the line's place in
    // the text.
    ++number;
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    ExpectedVerdict verdict;
    std::size_t at = 1;
    // A line with a name alone has no second word, gives nullopt here and is refused below.
    const auto defaultStage = at < words.size() ? StageFromWord(words[at]) : std::nullopt;
    bool good = defaultStage.has_value();
    if (good) {
      verdict.defaultOutput = *defaultStage;
      ++at;
      if (at < words.size() && StageFromWord(words[at])) verdict.compilable = StageFromWord(words[at++]);
      if (at < words.size() && (words[at] == kLoadable || words[at] == kNotLoadable))
        verdict.loads = words[at++] == kLoadable;
      // Read only after both fields before it; otherwise a third stage word in "same same same"
      // would pass as the events stage instead of being refused.
      if (verdict.compilable && verdict.loads && at < words.size() && StageFromWord(words[at]))
        verdict.events = StageFromWord(words[at++]);
      // Each field read moved `at` on, so a word left over makes the line bad.
      good = at == words.size();
    }
    if (!good)
      throw std::runtime_error("expected verdicts, line " + std::to_string(number) + ": \"" + line +
                               "\" is not a form file name, its verdicts and whether the LCL loads it");
    // If a name is listed twice, the later line replaces the earlier one.
    expected[words[0]] = verdict;
  }
  return expected;
}

// Writes the fields in the order ParseExpected takes them. The name must hold no blank and no "#",
// or the line would not read back.
std::string ExpectedLine(const std::string& name, const ExpectedVerdict& verdict) {
  std::string line = name + " " + StageWord(verdict.defaultOutput);
  if (verdict.compilable) line += std::string(" ") + StageWord(*verdict.compilable);
  if (verdict.loads) line += std::string(" ") + (*verdict.loads ? kLoadable : kNotLoadable);
  if (verdict.loads && verdict.events) line += std::string(" ") + StageWord(*verdict.events);
  return line;
}

void Settle(FormOutcome& outcome) {
  for (Verdict* verdict : {&outcome.defaultOutput, &outcome.compilable, &outcome.events}) {
    // Touches only Same: an output that fell short earlier keeps its stage and detail. A second
    // call changes nothing more.
    if (outcome.loadability.readsDifferently && verdict->stage == Stage::Same) {
      verdict->stage = Stage::Different;
      verdict->detail = "the LCL reads the original differently each time";
    }
    // The closing quote is part of the prefix compared, so a form "Shared" does not claim an error
    // about "SharedData".
    if (verdict->stage == Stage::NotCompiled)
      for (const auto& form : outcome.loadability.otherForms)
        if (verdict->detail.rfind("Identifier not found \"" + form + "\"", 0) == 0) verdict->otherForm = true;
  }
}

Comparison CompareWithExpected(const std::string& name, const FormOutcome& outcome,
                               const std::optional<ExpectedVerdict>& recorded, bool allSame) {
  Comparison found;
  auto compare = [&](const char* output, const Verdict& verdict, Stage wanted, bool mustBeSame) {
    // Raising the wanted stage to the highest also means that nothing can be better than it.
    if (mustBeSame) wanted = Stage::Same;
    // Relies on the enumerators of Stage standing in order of progress.
    if (verdict.stage < wanted)
      found.regressions.push_back("REGRESSION " + name + ", " + output + " output: expected " + StageWord(wanted) +
                                  ", now " + StageWord(verdict.stage));
    else if (verdict.stage > wanted && recorded && !mustBeSame)
      found.better.push_back("better " + name + ", " + output + " output: " + StageWord(verdict.stage) +
                             " (expected " + StageWord(wanted) + ")");
  };
  // NotConverted is the lowest stage, so with nothing recorded no output can fall below it, and
  // the test of `recorded` above keeps it from being told as better.
  compare("default", outcome.defaultOutput, recorded ? recorded->defaultOutput : Stage::NotConverted, false);
  compare("compilable", outcome.compilable,
          recorded && recorded->compilable ? *recorded->compilable : Stage::NotConverted, allSame);
  compare("events-assigned", outcome.events, recorded && recorded->events ? *recorded->events : Stage::NotConverted,
          allSame);
  // An empty optional equals neither true nor false, so a record that says nothing of loading
  // yields no regression here and no "better" below.
  const bool wasLoaded = allSame || (recorded && recorded->loads == true);
  if (wasLoaded && !outcome.loadability.loads)
    found.regressions.push_back("REGRESSION " + name + ": expected " + kLoadable + ", now " + kNotLoadable +
                                ": " + LoadabilityText(outcome.loadability));
  else if (!wasLoaded && recorded && recorded->loads == false && outcome.loadability.loads)
    found.better.push_back("better " + name + ": " + kLoadable + " (expected " + kNotLoadable + ")");
  return found;
}

}  // namespace quarlin::roundtrip
