// Reading the compiler's errors, the reasons a summary counts, and the expected verdicts.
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
};

TEST(CompilerOutput, TellsComponentsThatAreNotControlsApart) {
  struct Case {
    const char* what;
    std::string output;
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
    ASSERT_EQ(failure.has_value(), c.message.has_value()) << c.what;
    if (!failure) continue;
    EXPECT_EQ(failure->message, *c.message) << c.what;
    EXPECT_EQ(failure->notAControl, c.notAControl) << c.what;
    EXPECT_EQ(failure->anyNotAControl, c.anyNotAControl) << c.what;
  }
}

TEST(Verdicts, ReasonsLeaveOutWhatVariesFromFormToForm) {
  struct Case {
    Verdict verdict;
    std::string reason;
  };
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
  for (const auto& c : cases) EXPECT_EQ(Reason(c.verdict), c.reason) << c.verdict.detail;
}

TEST(Verdicts, ExpectedVerdictsAreReadByName) {
  const auto expected = ParseExpected("# comment\nq001.dfm not-compiled\n\n  q002.lfm same  # fine\n");
  EXPECT_EQ(expected.size(), 2u);
  EXPECT_EQ(expected.at("q001.dfm"), Stage::NotCompiled);
  EXPECT_EQ(expected.at("q002.lfm"), Stage::Same);
  for (const char* bad : {"q001.dfm\n", "q001.dfm better\n", "q001.dfm same extra\n"})
    EXPECT_THROW(ParseExpected(bad), std::runtime_error) << bad;
  EXPECT_LT(Stage::NotConverted, Stage::NotCompiled);
  EXPECT_LT(Stage::Different, Stage::Same);
}

}  // namespace
}  // namespace quarlin::roundtrip
