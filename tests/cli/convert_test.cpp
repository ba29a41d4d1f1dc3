// quarlin convert: arguments, output, exit codes.
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "cli/terminal_prompts.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The fixture has one of each thing the options act on: a TextHeight, a string list and an event
// handler. Several tests expect text derived from these exact values, and one compares the file on
// disk with this string byte for byte, so its line ends count too.
const char kForm[] =
    "object Form1: TForm1\r\n"
    "  Caption = 'Hello'\r\n"
    "  TextHeight = 13\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'one')\r\n"
    "    OnClick = Memo1Click\r\n"
    "  end\r\n"
    "end\r\n";

// With no options given, the event survives as a Pascal comment, the string list becomes add
// calls, and TextHeight is dropped.
TEST(ConvertCommand, WritesTheProcedureToStandardOutput) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", kForm);
  Cli run({"convert", form});
  EXPECT_EQ(run.code, 0) << run.err.str();
  EXPECT_EQ(run.err.str(), "");
  const std::string text = run.out.str();
  // The form is passed with its folder, but the heading shows the bare file name.
  EXPECT_THAT(text, StartsWith("{** Runtime Form Creation Procedure - Parsed from Main.dfm **}\r\n\r\n"
                               "Procedure CreateForm_Form1;\r\nVar\r\n"));
  EXPECT_THAT(text, HasSubstr("\r\n    Lines.add('one');\r\n    { OnClick := Memo1Click; }\r\n"));
  EXPECT_THAT(text, HasSubstr("\r\nForm1.Showmodal;\r\nForm1.Free;\r\n\r\nend;\r\n"));
  // The six characters are `end;` plus CR and LF, so this proves that nothing follows the
  // procedure, which a substring match could not.
  EXPECT_EQ(text.substr(text.size() - 6), "end;\r\n");
  EXPECT_THAT(text, Not(HasSubstr("TextHeight")));
}

// Both spellings of an option's value are covered here, as a separate argument (`--events assign`)
// and after an equals sign (`--textheight=comment`).
TEST(ConvertCommand, OptionsChooseWhatIsWritten) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", kForm);
  Cli run({"convert", form, "--events", "assign", "--textheight=comment", "--strings", "omit", "--no-showmodal",
           "--no-free", "--label", "MAIN.DFM"});
  ASSERT_EQ(run.code, 0) << run.err.str();
  const std::string text = run.out.str();
  EXPECT_THAT(text, HasSubstr("Parsed from MAIN.DFM **}"));
  EXPECT_THAT(text, HasSubstr("    OnClick := Memo1Click;\r\n"));
  EXPECT_THAT(text, HasSubstr("    { TextHeight := 13; }\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("Lines")));
  // With both the Showmodal and the Free line gone, two blank lines remain between the last block
  // and the closing `end;`.
  EXPECT_THAT(text, HasSubstr("    end;\r\n\r\n\r\nend;\r\n"));
}

TEST(ConvertCommand, CompilableCodeTakesTheUsersClassTable) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm",
                                        "object Form1: TForm1\r\n"
                                        "  object Tray1: TJvTray\r\n"
                                        "    Width = 4\r\n"
                                        "  end\r\n"
                                        "end\r\n");
  // Without a table, the code for TJvTray sets Parent and calls SetTextBuf, as for a visual
  // control.
  Cli standard({"convert", form, "--compilable"});
  ASSERT_EQ(standard.code, 0) << standard.err.str();
  EXPECT_THAT(standard.out.str(), HasSubstr("    Parent:= Form1;\r\n    Name:= 'Tray1';\r\n    SetTextBuf('');"));

  const std::string table = folder.Write("classes.txt", "TJvTray component\n");
  Cli own({"convert", form, "--compilable", "--classes", table});
  ASSERT_EQ(own.code, 0) << own.err.str();
  // Once the table calls the class a component, Name directly follows `begin` and Width directly
  // follows Name. Matching the lines as one run shows that the Parent and SetTextBuf lines are
  // gone.
  EXPECT_THAT(own.out.str(), HasSubstr("  with Tray1 do begin\r\n    Name:= 'Tray1';\r\n    Width := 4;"));

  const std::string bad = folder.Write("bad.txt", "TJvTray gadget\n");
  Cli refused({"convert", form, "--compilable", "--classes", bad});
  EXPECT_EQ(refused.code, 1);
  EXPECT_THAT(refused.err.str(), HasSubstr("bad.txt:1: unknown kind 'gadget'"));
  EXPECT_EQ(refused.out.str(), "");
}

TEST(ConvertCommand, AskReadsAnswersAndTheEndOfInputCancels) {
  TempFolder folder;
  const std::string form = folder.Write(
      "Main.dfm", "object F: TF\n  object M: TMemo\n    Lines.Strings = (\n      'a')\n    Items.Strings = (\n"
                  "      'b')\n    Hint.Strings = (\n      'c')\n  end\nend\n");
  // Two answers meet three questions: y keeps Lines, n drops Items, and the input ends at the
  // question about Hint, which cancels that list while the run still succeeds.
  Cli run({"convert", form, "--strings", "ask"}, "y\nn\n");
  ASSERT_EQ(run.code, 0) << run.err.str();
  // `end;` right after the single add call shows that neither 'b' nor 'c' was written.
  EXPECT_THAT(run.out.str(), HasSubstr("    Lines.add('a');\r\n    end;"));
  // Prompts go to standard error, so standard output holds nothing but code. The three read alike
  // because the question names the component and not the property. The last newline closes the
  // prompt that got no answer.
  EXPECT_EQ(run.err.str(),
            "Include the String Property of M? [y/n/a/q] Include the String Property of M? [y/n/a/q] "
            "Include the String Property of M? [y/n/a/q] \n");
}

// a and q answer the question and all the rest of the run, string lists and binary data alike:
// the code is then that of include or omit for the questions left.
TEST(ConvertCommand, AskTakesAnAnswerForAllTheRest) {
  // The form raises four questions, in this order: Lines and Items of M, Glyph of B, Lines of N.
  // The key sequences below depend on that count and order.
  TempFolder folder;
  const std::string form = folder.Write(
      "Main.dfm",
      "object F: TF\n"
      "  object M: TMemo\n    Lines.Strings = (\n      'a')\n    Items.Strings = (\n      'b')\n  end\n"
      "  object B: TBitBtn\n    Glyph.Data = {\n"
      "      24000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B\n      1C1D1E1F20212223}\n  end\n"
      "  object N: TMemo\n    Lines.Strings = (\n      'c')\n  end\n"
      "end\n");
  // Converts the same form with the given choices and returns the code and the prompts as a pair.
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  const auto convert = [&](const std::string& strings, const std::string& binary, const std::string& keys) {
    Cli run({"convert", form, "--strings", strings, "--binary", binary}, keys);
    EXPECT_EQ(run.code, 0) << run.err.str();
    return std::pair{run.out.str(), run.err.str()};
  };
  const std::string question = "Include the String Property of M? [y/n/a/q] ";
  struct Case {
    // What is typed, one answer to a line.
    const char* keys;
    std::string sameAs;  // the keys that answer each question on its own
    // The whole of standard error expected for `keys`, which shows where the asking stopped.
    std::string asked;
  };
  // In the third case n drops Lines, then A keeps Items and all that follows, so the result equals
  // n, y, y, y after two prompts. In the last, x is no answer: it brings the explanation and the
  // same question again, making three prompts for two questions. Capital letters count like small
  // ones.
  const Case cases[] = {
      {"a\n", "y\ny\ny\ny\n", question},
      {"Q\n", "n\nn\nn\nn\n", question},
      {"n\nA\n", "n\ny\ny\ny\n", question + question},
      {"y\nx\nq\n", "y\nn\nn\nn\n",
       question + question + "y: include it, n: leave it out, a: include it and all the rest, q: leave it and all the "
                             "rest out\n" + question},
  };
  for (const Case& c : cases) {
    const auto [code, asked] = convert("ask", "ask", c.keys);
    // Just the code is compared with the run answered one by one; that run prompts for all four
    // questions, so its standard error differs by design.
    EXPECT_EQ(code, convert("ask", "ask", c.sameAs).first) << c.keys;
    EXPECT_EQ(asked, c.asked) << c.keys;
  }
  // The answers for all the rest must also match the fixed options, which are run with empty input
  // because they have nothing to ask.
  EXPECT_EQ(convert("ask", "ask", "a\n").first, convert("include", "include", "").first);
  EXPECT_EQ(convert("ask", "ask", "q\n").first, convert("omit", "omit", "").first);
}

// Without input to answer from, a yes-or-no question gets no answer, which nothing takes for No.
TEST(TerminalPrompts, TheEndOfInputAnswersAYesOrNoQuestionWithNone) {
  // An empty stream, so the first read already meets the end of input.
  std::istringstream none;
  std::ostringstream err;
  cli::TerminalPrompts prompts(&none, err);
  // Closed is kept apart from No, so a caller can tell a refusal from a missing answer. The
  // question about strings has a cancel answer of its own and gives that instead.
  EXPECT_EQ(prompts.Ask(questions::SaveChanges()), Answer::Closed);
  EXPECT_EQ(prompts.Ask(questions::IncludeString("M")), Answer::Cancel);
  EXPECT_EQ(err.str(), "Save Changes to Pas? [y/n] \nInclude the String Property of M? [y/n/a/q] \n");
}

// The unit's name comes from the output file if there is one, else from the form file, and for
// standard input from the form object itself.
TEST(ConvertCommand, UnitModeNamesTheUnitAfterItsOutput) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", kForm);
  // The companion has the form's base name and lies beside it; its uses clause is carried into the
  // unit.
  folder.Write("Main.pas", "unit Main;\ninterface\nuses Forms, StdCtrls;\n");
  // The name differs from Main on purpose: otherwise the test could not tell whether the unit was
  // named after the output or the form.
  const std::string out = folder / "MyUnit.pas";
  Cli toFile({"convert", form, "--unit", "-o", out});
  ASSERT_EQ(toFile.code, 0) << toFile.err.str();
  EXPECT_EQ(toFile.out.str(), "");
  EXPECT_THAT(ReadFile(out), StartsWith("unit MyUnit;\r\n\r\ninterface\r\n\r\nuses Forms, StdCtrls;\r\n\r\n"
                                        "Procedure CreateForm_Form1;\r\n"));
  EXPECT_THAT(ReadFile(out), HasSubstr("\r\nend;\r\n\r\nend.\r\n"));

  Cli toStdout({"convert", form, "--unit"});
  EXPECT_THAT(toStdout.out.str(), StartsWith("unit Main;\r\n"));

  Cli fromStdin({"convert", "-", "--unit"}, kForm);
  // Standard input has no file beside it to take a uses clause from, so the place after
  // `interface` stays blank and a warning is given.
  EXPECT_THAT(fromStdin.out.str(), StartsWith("unit Form1;\r\n\r\ninterface\r\n\r\n\r\nProcedure"));
  EXPECT_THAT(fromStdin.out.str(), HasSubstr("Parsed from stdin **}"));
  EXPECT_THAT(fromStdin.err.str(), HasSubstr("warning"));
}

TEST(ConvertCommand, AMissingCompanionIsAWarning) {
  TempFolder folder;
  const std::string form = folder.Write("Lonely.dfm", kForm);
  Cli run({"convert", form, "--unit"});
  EXPECT_EQ(run.code, 0);
  // The missing companion is reported, yet the exit code stays 0 and the unit is written without a
  // uses clause.
  EXPECT_THAT(run.err.str(), HasSubstr("warning: File not found: " + (folder / "Lonely.pas")));
  EXPECT_THAT(run.out.str(), HasSubstr("interface\r\n\r\n\r\nProcedure CreateForm_Form1;"));

  const std::string uses = folder.Write("Other.pas", "uses Other;\n");
  Cli named({"convert", form, "--unit", "--uses", uses});
  // Naming a file with `--uses` replaces the search for Lonely.pas, which is still missing, so no
  // warning is left.
  EXPECT_EQ(named.err.str(), "");
  EXPECT_THAT(named.out.str(), HasSubstr("interface\r\n\r\nuses Other;\r\n\r\nProcedure"));
}

TEST(ConvertCommand, AFailureLeavesNoOutputBehind) {
  TempFolder folder;
  const std::string empty = folder.Write("Empty.dfm", "");
  const std::string out = folder / "Saved.pas";
  Cli run({"convert", empty, "-o", out});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.str(), "quarlin: " + empty + ": offset 0: not a form file: the file is empty\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // An unended uses clause fails the run; an existing output stays as it was.
  const std::string form = folder.Write("Main.dfm", kForm);
  // The clause has no closing semicolon.
  folder.Write("Main.pas", "uses Forms,\n");
  folder.Write("Saved.pas", "old");
  Cli unended({"convert", form, "--unit", "-o", out});
  EXPECT_EQ(unended.code, 1);
  EXPECT_EQ(ReadFile(out), "old");
  // The four are Empty.dfm, Main.dfm, Main.pas and Saved.pas. A temporary file left by the failed
  // run would be a fifth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);

  Cli missing({"convert", folder / "None.dfm"});
  EXPECT_EQ(missing.code, 1);
  // The reason is the system's own text: strerror's on Linux, FormatMessage's on Windows.
  if (UnderWine())
    EXPECT_THAT(missing.err.str(), ::testing::MatchesRegex("quarlin: Cannot open file " + (folder / "None.dfm") + ": [^:.\n]+\n"));
  else
    EXPECT_EQ(missing.err.str(), "quarlin: Cannot open file " + (folder / "None.dfm") + ": No such file or directory\n");

  // The output is the input itself, or the companion file the unit reads: refused beforehand.
  Cli itself({"convert", form, "-o", form});
  // This is exit code 2, as for wrong arguments, and the form must still hold its original bytes.
  EXPECT_EQ(itself.code, 2);
  EXPECT_THAT(itself.err.str(), HasSubstr("would replace the file itself"));
  EXPECT_EQ(ReadFile(form), kForm);
  // MAIN.PAS differs from the companion Main.pas in case alone and is refused all the same, even
  // on a file system that keeps the two apart.
  Cli companion({"convert", form, "--unit", "-o", folder / "MAIN.PAS"});
  EXPECT_EQ(companion.code, 2);
  EXPECT_THAT(companion.err.str(), HasSubstr("would replace " + (folder / "Main.pas") + ", which is read for " + form));
  EXPECT_EQ(ReadFile(folder / "Main.pas"), "uses Forms,\n");
}

// Three objects are marked inherited, but a single warning line covers the form. The inherited
// parts are still created, with Child as their owner.
TEST(ConvertCommand, AFormWithInheritedPartsIsWarnedAboutOnce) {
  TempFolder folder;
  const std::string form = folder.Write(
      "Child.dfm", "inherited Child: TChild\r\n  inherited Button1: TButton\r\n  end\r\n  inherited Edit1: TEdit\r\n"
                   "  end\r\nend\r\n");
  Cli run({"convert", form});
  EXPECT_EQ(run.code, 0) << run.err.str();
  EXPECT_THAT(run.err.str(), StartsWith("quarlin: warning: " + form + ": it takes components from an ancestor"));
  const std::string err = run.err.str();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_THAT(run.out.str(), HasSubstr("  Edit1 := TEdit.create(Child);\r\n"));
}

TEST(ConvertCommand, WhatTheCodeLeavesOutIsWarnedAbout) {
  TempFolder folder;
  const std::string form =
      folder.Write("Nested.dfm", "object F: TF\r\n  L = (\r\n    (\r\n      1)\r\n    2)\r\n  Top = 1\r\nend\r\n");
  Cli run({"convert", form});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err.str(), "quarlin: warning: " + form +
                               ": the list on line 2 of the form text holds lists or binary values, which no add call "
                               "can take; it is left out\n");
  // Top directly after `begin` shows that L left no trace, while the properties after it are still
  // converted.
  EXPECT_THAT(run.out.str(), HasSubstr("  with F do begin\r\n    Top := 1;\r\n"));
}

TEST(ConvertCommand, UsageErrorsExitWith2) {
  // No a.dfm is created: the arguments are refused before a file is opened, or the missing file
  // would give exit code 1. The last case uses an option that convert accepts and text does not.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"convert"},
      {"convert", "a.dfm", "b.dfm"},
      {"convert", "a.dfm", "--strings", "maybe"},
      {"convert", "a.dfm", "--events"},
      {"convert", "a.dfm", "--unit=yes"},
      {"convert", "a.dfm", "--colour"},
      {"convert", "a.dfm", "--compilable=yes"},
      {"convert", "a.dfm", "--classes"},
      {"text", "a.dfm", "--compilable"},
  };
  for (const auto& args : cases) {
    Cli run(args);
    EXPECT_EQ(run.code, 2) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err.str(), HasSubstr("quarlin --help"));
    EXPECT_EQ(run.out.str(), "");
  }
}

// A refusal says what went wrong and what to do instead.
TEST(ConvertCommand, RefusalsSayWhatToDoInstead) {
  TempFolder folder;
  const std::string form = folder.Write("Main.dfm", kForm);
  // The name is nothing but an extension, so no unit name can be taken from it.
  const std::string dotted = folder.Write(".dfm", kForm);
  // `message` is the full text between the program's name and the closing hint, since standard
  // error is compared as a whole. The suggested names follow the fault: an empty name becomes
  // Unit1, and 1-settings becomes _1_settings, with an underscore in front of the digit and
  // another for the hyphen.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"convert", ""}, "an empty argument names no file; give a form file, or \"-\" for standard input"},
      {{"convert", form, "--uses", ""}, "option --uses needs a file name"},
      {{"convert", form, "--classes="}, "option --classes needs a file name"},
      {{"convert", form, "--unit", "-o", folder / ".pas"},
       folder / ".pas" + ": a unit's file is named as the unit, and .pas makes no Pascal unit name (it has nothing "
                         "before its extension): name it Unit1.pas"},
      {{"convert", form, "--unit", "-o", folder / "1-settings.pas"},
       folder / "1-settings.pas" + ": a unit's file is named as the unit, and 1-settings makes no Pascal unit name "
                                   "(it begins with a digit): name it _1_settings.pas"},
  };
  for (const auto& c : cases) {
    Cli run(c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_EQ(run.err.str(), "quarlin: " + c.message + "\nTry 'quarlin --help'.\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / ".pas"));
  // To standard output, the unit is named after the form file, made a unit name.
  Cli dottedUnit({"convert", dotted, "--unit"});
  // An unusable name taken from the form is replaced, not refused as it is for an output file the
  // user named.
  EXPECT_EQ(dottedUnit.code, 0) << dottedUnit.err.str();
  EXPECT_THAT(dottedUnit.out.str(), StartsWith("unit Unit1;\r\n"));
}

TEST(ConvertCommand, HelpAndVersion) {
  Cli help({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_THAT(help.out.str(), HasSubstr("quarlin convert FILE"));
  Cli version({"--version"});
  EXPECT_EQ(version.code, 0);
  // The minor version is left open, so a new release within version 1 does not break the test.
  EXPECT_THAT(version.out.str(), StartsWith("quarlin 1."));
}

// The real program, with its real standard streams.
TEST(ConvertCommand, TheProgramReadsStandardInputAndReportsItsExitCode) {
  TempFolder folder;
  const std::string form = folder.Write("In.dfm", kForm);
  const std::string out = folder / "out.pas";
  const std::string command = ProgramCommand() + " convert - < " + form + " > " + out + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
  // normal exit, hence the ASSERT first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THAT(ReadFile(out), HasSubstr("Procedure CreateForm_Form1;\r\n"));

  // The usage error must reach the shell as 2 as well, which the runs inside the test's own
  // process cannot show.
  const int usage = std::system((ProgramCommand() + " convert 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(usage), 2);
}

}  // namespace
}  // namespace quarlin::testing
