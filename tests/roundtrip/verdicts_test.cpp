// Reading the compiler's errors, the reasons a summary counts, the expected verdicts and how a
// form's findings compare with them, and the probe of whether the LCL loads a form.
#include "roundtrip/verdicts.h"

#include <gtest/gtest.h>

namespace quarlin::roundtrip {
namespace {

const std::vector<std::string> kGenerated = {
    "Procedure CreateForm_Form1;",  // 1
    "  with Timer1 do begin",       // 2
    "    Parent:= Form1;",          // 3
    "    Name:= 'Timer1';",         // 4
    "    SetTextBuf('');",          // 5
    "    Left := 8;",               // 6
    "    OldCreateOrder := True;",  // 7
    "    top := 56;",               // 8
};

TEST(CompilerOutput, TellsComponentsThatAreNotControlsApart) {
  struct Case {
    const char* what;
    std::string output;
    // No value means that no failure is expected at all.
    std::optional<std::string> message;
    bool notAControl, anyNotAControl;
  };
  const Case cases[] = {
      {"only lines of a component that is not a control",
       "Compiling form_check.pas\n"
       "form.inc(3,5) Error: Identifier not found \"Parent\"\n"
       "form.inc(5,5) Error: Wrong number of parameters specified for call to \"SetTextBuf\"\n"
       "systemh.inc(1348,11) Error: Found declaration: SetTextBuf(var Text;var <Formal type>); InternProc;\n"
       "form.inc(6,5) Error: Identifier not found \"Left\"\n"
       "form_check.pas(9) Fatal: There were 3 errors compiling module, stopping\n",
       "Identifier not found \"Parent\" at \"Parent:= Form1;\"", true, true},
      {"the position spelled in lower case, as some Lazarus forms have it",
       "form.inc(8,5) Error: Identifier not found \"top\"\n"
       "form.inc(3,5) Error: Identifier not found \"Parent\"\n",
       "Identifier not found \"top\" at \"top := 56;\"", true, true},
      {"another error among them is the one told",
       "form.inc(3,5) Error: Identifier not found \"Parent\"\n"
       "form.inc(7,5) Error: Identifier not found \"OldCreateOrder\"\n",
       "Identifier not found \"OldCreateOrder\" at \"OldCreateOrder := True;\"", false, true},
      {"an error outside the generated lines",
       "form_check.pas(3,30) Fatal: Can't find unit Foo used by form_check\n",
       "Can't find unit Foo used by form_check", false, false},
      {"a fatal error without a place", "Fatal: Compilation aborted\nError: /usr/bin/ppcx64 returned an error exitcode\n",
       "Compilation aborted", false, false},
      {"no error", "Linking form_check\n", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    const auto failure = ReadCompilerOutput(c.output, "form.inc", kGenerated);
    // ASSERT rather than EXPECT, since the lines below dereference both optionals; after it, an
    // empty failure means the case expected none.
    ASSERT_EQ(failure.has_value(), c.message.has_value()) << c.what;
    if (!failure) continue;
    EXPECT_EQ(failure->message, *c.message) << c.what;
    EXPECT_EQ(failure->notAControl, c.notAControl) << c.what;
    EXPECT_EQ(failure->anyNotAControl, c.anyNotAControl) << c.what;
  }
}

// Each kind of detail goes through its own branch of Reason. The braces fill a Verdict in the
// order of its members, so the third value, where given, is notAControl and the rest keep their
// defaults.
TEST(Verdicts, ReasonsLeaveOutWhatVariesFromFormToForm) {
  struct Case {
    Verdict verdict;
    std::string reason;
  };
  // In the second case "offset 5727: " is removed, "property Panels" becomes "property …" and 14
  // becomes N. In the third the quoted line is a declaration, so the class name is dropped
  // altogether; in the fourth it is an assignment, so the identifier stays and only the source
  // line goes.
  const Case cases[] = {
      {{Stage::NotConverted, "line 74, column 20: property Gutter.Bands is a collection, which is not supported yet"},
       "property … is a collection, which is not supported yet"},
      {{Stage::NotConverted, "offset 5727: value kind 14 (a collection) of property Panels"},
       "value kind N (a collection) of property …"},
      {{Stage::NotCompiled, "Identifier not found \"TSynMemo\" at \"SynMemo1 : TSynMemo;\""},
       "a class the LCL does not have"},
      {{Stage::NotCompiled, "Identifier not found \"OldCreateOrder\" at \"OldCreateOrder := True;\""},
       "Identifier not found \"OldCreateOrder\""},
      {{Stage::NotCompiled, "Identifier not found \"Parent\" at \"Parent:= Form1;\"", true}, "not a control"},
      {{Stage::Different, "Form1.Panel1.Caption: generated 'Panel1', original absent"}, "Caption"},
      {{Stage::Different, "Form1: child 2: generated absent, original object B: TButton"}, "child"},
      {{Stage::Same, ""}, "same"},
  };
  // The detail is printed on failure because the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(Reason(c.verdict), c.reason) << c.verdict.detail;
}

// Covers records with one, two and three fields, along with comments, blank lines and leading
// blanks. The events field is covered by the test that reads written lines back.
TEST(Verdicts, ExpectedVerdictsAreReadByName) {
  const auto expected = ParseExpected(
      "# comment\n"
      "q001.dfm not-compiled\n"                     // the older kind: the default output alone
      "\n"
      "  q002.lfm same different loadable  # fine\n"
      "q003.dfm run-failed not-loadable\n"
      "q004.dfm not-converted not-compiled\n");
  // Six lines of input, of which the comment and the empty one make no entry.
  EXPECT_EQ(expected.size(), 4u);
  const auto& old = expected.at("q001.dfm");
  EXPECT_EQ(old.defaultOutput, Stage::NotCompiled);
  // EXPECT_FALSE on an optional asks whether it is empty, not whether its value is false.
  EXPECT_FALSE(old.compilable);
  EXPECT_FALSE(old.loads);
  const auto& full = expected.at("q002.lfm");
  EXPECT_EQ(full.defaultOutput, Stage::Same);
  EXPECT_EQ(full.compilable, Stage::Different);
  EXPECT_EQ(full.loads, true);
  // "not-loadable" is no stage word, so the compilable field is left empty and the word is read as
  // the loads field.
  EXPECT_FALSE(expected.at("q003.dfm").compilable);
  // Comparing with false requires a value to be there; an empty optional would fail, which tells
  // "not-loadable" from nothing recorded.
  EXPECT_EQ(expected.at("q003.dfm").loads, false);
  EXPECT_EQ(expected.at("q004.dfm").compilable, Stage::NotCompiled);
  // In turn: no stage, an unknown word in its place, a word left over, an events stage without the
  // loads word before it, loads without a default stage, events without a compilable stage, and
  // loads given twice.
  for (const char* bad : {"q001.dfm\n", "q001.dfm better\n", "q001.dfm same extra\n", "q001.dfm same same same\n",
                          "q001.dfm loadable\n", "q001.dfm same loadable same\n", "q001.dfm same loadable loadable\n"})
    EXPECT_THROW(ParseExpected(bad), std::runtime_error) << bad;
  // CompareWithExpected compares stages with < and >, so reordering the enumerators would change
  // what counts as a regression.
  EXPECT_LT(Stage::NotConverted, Stage::NotCompiled);
  EXPECT_LT(Stage::Different, Stage::Same);
}

// Checks that ParseExpected undoes ExpectedLine, field by field, including which fields are left
// empty.
TEST(Verdicts, ExpectedLinesReadBackAsWritten) {
  // One record without events, one with all fields, and one with the default output alone. The
  // first holds loads = false, which must come back as false and not as empty.
  const std::pair<std::string, ExpectedVerdict> cases[] = {
      {"a.dfm", {Stage::NotCompiled, Stage::Same, false, std::nullopt}},
      {"b.lfm", {Stage::RunFailed, Stage::NotConverted, true, Stage::Different}},
      {"c.dfm", {Stage::Different, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& [name, verdict] : cases) {
    // ParseExpected returns a temporary map; `read` is a copy of the entry, so it stays valid
    // after the map is gone.
    const auto read = ParseExpected(ExpectedLine(name, verdict) + "\n").at(name);
    EXPECT_EQ(read.defaultOutput, verdict.defaultOutput) << name;
    EXPECT_EQ(read.compilable, verdict.compilable) << name;
    EXPECT_EQ(read.loads, verdict.loads) << name;
    EXPECT_EQ(read.events, verdict.events) << name;
  }
}

TEST(Verdicts, FormsFallingBelowEitherRecordedOutputOrOutOfTheLclRegress) {
  // Builds a form's findings from three values. The events output gets the compilable stage, so
  // one change of that argument shows up as two findings.
  auto outcome = [](Stage defaultStage, Stage compilable, bool loads) {
    FormOutcome found;
    found.defaultOutput.stage = defaultStage;
    found.compilable.stage = compilable;
    found.events.stage = compilable;
    // A form that does not load names a missing class, which gives the regression line something
    // to tell after its colon.
    found.loadability = loads ? Loadability{true, {}, ""} : Loadability{false, {"TSynEdit"}, ""};
    return found;
  };
  // The record most cases are held against: the default output stops at compiling, both others run
  // but differ, and the form loads.
  const ExpectedVerdict recorded{Stage::NotCompiled, Stage::Different, true, Stage::Different};
  struct Case {
    const char* what;
    FormOutcome now;
    std::optional<ExpectedVerdict> recorded;
    bool allSame;
    std::size_t regressions, better;
  };
  // The four regressions come from the default output, the compilable one, the events one and the
  // lost loading. "All got further" gives three better lines, not four, because the form was
  // already recorded as loading. With allSame and no record, the default output is held to
  // NotConverted and cannot fall, which leaves the two compilable outputs and loading for three.
  const Case cases[] = {
      {"as recorded", outcome(Stage::NotCompiled, Stage::Different, true), recorded, false, 0, 0},
      {"the default output fell", outcome(Stage::NotConverted, Stage::Different, true), recorded, false, 1, 0},
      {"the compilable outputs fell", outcome(Stage::NotCompiled, Stage::RunFailed, true), recorded, false, 2, 0},
      {"the compilable outputs fell and it no longer loads", outcome(Stage::NotConverted, Stage::RunFailed, false),
       recorded, false, 4, 0},
      {"all got further", outcome(Stage::Same, Stage::Same, true), recorded, false, 0, 3},
      {"newly loads", outcome(Stage::NotCompiled, Stage::Different, true),
       ExpectedVerdict{Stage::NotCompiled, Stage::Different, false, Stage::Different}, false, 0, 1},
      {"an older record asks for nothing of the compilable outputs",
       outcome(Stage::NotCompiled, Stage::NotConverted, false), ExpectedVerdict{Stage::NotCompiled, {}, {}, {}}, false,
       0, 0},
      {"all same wants the compilable outputs same and loading",
       outcome(Stage::Same, Stage::Different, false), std::nullopt, true, 3, 0},
      {"all same asks the default output for its record alone",
       outcome(Stage::Different, Stage::Same, true), ExpectedVerdict{Stage::Same, Stage::Same, true, Stage::Same}, true,
       1, 0},
      {"all same without a record asks nothing of the default output",
       outcome(Stage::Different, Stage::Same, true), std::nullopt, true, 0, 0},
  };
  for (const auto& c : cases) {
    const auto found = CompareWithExpected("q.dfm", c.now, c.recorded, c.allSame);
    EXPECT_EQ(found.regressions.size(), c.regressions) << c.what;
    EXPECT_EQ(found.better.size(), c.better) << c.what;
    // The text is checked for regressions alone, and only up to the name, as a comma follows it
    // for an output and a colon for loading.
    for (const auto& line : found.regressions) EXPECT_EQ(line.rfind("REGRESSION q.dfm", 0), 0u) << line;
  }
}

// Follows probe outputs from the compiler's text to the finding and, for missing classes, to its
// wording and its counted reason.
TEST(Loadability, ProbeCompilerOutputNamesEveryMissingClass) {
  // TSynEdit is reported twice but must be listed once. TSynEditSearch comes from the type
  // mismatch instead of an unknown identifier. The fatal line with a place is dropped as a
  // summary, and the one without a place does not match the error pattern.
  const auto missing = ReadProbeCompilerOutput(
      "form_probe.pas(13,20) Error: Identifier not found \"TSynEdit\"\n"
      "form_probe.pas(13,30) Error: Identifier not found \"TJvLabel\"\n"
      "form_probe.pas(13,40) Error: Identifier not found \"TSynEdit\"\n"
      "form_probe.pas(13,50) Error: Incompatible types: got \"Class Of TSynEditSearch\" expected \"TPersistentClass\"\n"
      "form_probe.pas(15) Fatal: There were 4 errors compiling module, stopping\n"
      "Fatal: Compilation aborted\n");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->loads);
  // The names are in sorted order, not in the order of the errors.
  EXPECT_EQ(missing->missingClasses, (std::vector<std::string>{"TJvLabel", "TSynEdit", "TSynEditSearch"}));
  EXPECT_EQ(LoadabilityText(*missing), "the LCL does not have TJvLabel, TSynEdit, TSynEditSearch");
  EXPECT_EQ(LoadabilityReason(*missing), "a class the LCL does not have");

  // A type mismatch that does not have the exact "Class Of" form is an ordinary error: no class is
  // listed and the message becomes the detail.
  const auto other = ReadProbeCompilerOutput("form_probe.pas(13,20) Error: Incompatible types: got \"X\"\n");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->missingClasses.empty());
  EXPECT_EQ(other->detail, "the probe did not compile: Incompatible types: got \"X\"");
  // With no file and line in front, this is found by the search for "Fatal: " that runs when no
  // other error was read.
  const auto placeless = ReadProbeCompilerOutput("Fatal: Can't find unit roundtrip_peer\n");
  ASSERT_TRUE(placeless);
  EXPECT_EQ(placeless->detail, "the probe did not compile: Can't find unit roundtrip_peer");
  EXPECT_FALSE(ReadProbeCompilerOutput("Linking form_probe\n"));
}

// The object path is cut out of the middle of the message, while the exception's name before it
// and the refusal after it stay. A detail without such a path comes through unchanged.
TEST(Loadability, ReaderRefusalsCountByWhatIsRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"load: EReadError: Error reading Form1.Panel1.Ctl3D: Unknown property: \"Ctl3D\"",
       "load: EReadError: Unknown property: \"Ctl3D\""},
      {"load: EReadError: Error reading Frame1.TabOrder: Unknown property: \"TabOrder\"",
       "load: EReadError: Unknown property: \"TabOrder\""},
      {"did not end within 60 s", "did not end within 60 s"},
  };
  // The braces build a Loadability that does not load and has no missing classes; its other
  // members keep their defaults, so the detail decides the reason.
  for (const auto& [detail, reason] : cases) EXPECT_EQ(LoadabilityReason({false, {}, detail}), reason) << detail;
}

// A form the LCL reads differently from run to run is counted apart, and an output of it that
// came out the same by chance is held at different, so that neither its count nor its record
// changes from run to run; a form read the same each time keeps its verdicts.
TEST(Loadability, FormsReadDifferentlyEachTimeAreCountedApart) {
  FormOutcome outcome;
  outcome.defaultOutput.stage = Stage::Same;
  outcome.compilable = {Stage::Different, "Form1.ImageList1.Bitmap: generated {0A}, original {0B}"};
  outcome.loadability = {false, {}, "Form1.ImageList1.Bitmap: one run {0A}, the other {0B}"};
  // Set after the assignment from braces, which replaces the whole object and would put this flag
  // back to false.
  outcome.loadability.readsDifferently = true;
  EXPECT_EQ(LoadabilityText(outcome.loadability),
            "the LCL reads it differently each time: Form1.ImageList1.Bitmap: one run {0A}, the other {0B}");
  EXPECT_EQ(LoadabilityReason(outcome.loadability), "the LCL reads it differently each time");

  // The default output is Same and gets changed; the compilable one is already Different and must
  // keep its own detail, as checked below.
  Settle(outcome);
  EXPECT_EQ(outcome.defaultOutput.stage, Stage::Different);
  EXPECT_EQ(outcome.defaultOutput.detail, "the LCL reads the original differently each time");
  // The detail written by Settle has no colon, so Reason finds no place in it and returns it
  // whole.
  EXPECT_EQ(Reason(outcome.defaultOutput), "the LCL reads the original differently each time");
  EXPECT_EQ(outcome.compilable.detail, "Form1.ImageList1.Bitmap: generated {0A}, original {0B}");
  // Equal to the settled outcome: both stages are Different and the form does not load. The events
  // stage is not recorded and the outcome's is still NotConverted, so it gives no finding either.
  const auto recorded = ExpectedVerdict{Stage::Different, Stage::Different, false, std::nullopt};
  EXPECT_TRUE(CompareWithExpected("q.dfm", outcome, recorded, false).regressions.empty());
  EXPECT_TRUE(CompareWithExpected("q.dfm", outcome, recorded, false).better.empty());

  // The counterpart: without readsDifferently, Settle must leave Same alone.
  FormOutcome steady;
  steady.compilable.stage = Stage::Same;
  steady.loadability = {true, {}, ""};
  Settle(steady);
  EXPECT_EQ(steady.compilable.stage, Stage::Same);
}

// A form that refers to other forms is counted apart by the names the converter's notices give,
// and an output that does not compile for want of one of them is told as that, not as a
// compile failure; another compile failure of it stays what it is.
TEST(Loadability, FormsReferringToOtherFormsAreCountedApart) {
  // Adjacent literals join, so this is three lines: two notices and, between them, a warning that
  // names no form. "MastData" occurs several times in the first, but only the occurrence after
  // "another form: " is captured.
  const std::string errors =
      "quarlin: warning: a.dfm: refers to another form: MastData (DataSource = MastData.ItemsSource on line 3 of "
      "the form text); the procedure compiles where the unit that declares MastData is used\n"
      "quarlin: warning: a.dfm: the list on line 9 of the form text holds lists\n"
      "quarlin: warning: a.dfm: refers to another form: Shared (PopupMenu = Shared.M on line 16 of the form text)\n";
  FormOutcome outcome;
  // The unknown identifier here is a form named in the notices; the one in the next verdict is a
  // property that no notice names.
  outcome.defaultOutput = {Stage::NotCompiled, "Identifier not found \"MastData\" at \"DataSource := MastData.X;\""};
  outcome.compilable = {Stage::NotCompiled, "Identifier not found \"OldCreateOrder\" at \"OldCreateOrder := True;\""};
  outcome.loadability = {false, {}, ""};
  // The forms must be in place before Settle runs, because it compares the details with this list.
  outcome.loadability.otherForms = OtherForms(errors);
  EXPECT_EQ(outcome.loadability.otherForms, (std::vector<std::string>{"MastData", "Shared"}));
  EXPECT_EQ(LoadabilityText(outcome.loadability), "refers to another form: MastData, Shared");
  EXPECT_EQ(LoadabilityReason(outcome.loadability), "refers to another form");
  EXPECT_TRUE(OtherForms("quarlin: warning: a.dfm: the list on line 9\n").empty());

  // Marks the default output with otherForm and leaves its stage at NotCompiled, which is why the
  // text below still begins with "converted, not compiled".
  Settle(outcome);
  EXPECT_EQ(Reason(outcome.defaultOutput), "refers to another form");
  EXPECT_EQ(VerdictText(outcome.defaultOutput),
            "converted, not compiled: refers to another form (Identifier not found \"MastData\" at \"DataSource := "
            "MastData.X;\")");
  // Not marked, so the usual shortening applies and the source line after " at " is cut off.
  EXPECT_EQ(Reason(outcome.compilable), "Identifier not found \"OldCreateOrder\"");
}

}  // namespace
}  // namespace quarlin::roundtrip
