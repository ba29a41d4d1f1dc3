// Whatever a form file holds, its values reach the generated source only as literals: nothing
// can break out of a string or a comment and become code.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "generator/pas_file.h"
#include "generation_run.h"
#include "generator/pascal_lines.h"

namespace quarlin::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The generated lines of a text form file, with every option that writes comments on.
Lines Generate(const std::string& form, const std::string& label = "FORM.DFM") {
  GenerationRun run(SplitLines(ConvertFormFile(form)), label);
  run.options.textHeight = TextHeight::Comment;
  return run.Run(true);
}

TEST(HostileValues, StayLiteralsOnTheirLines) {
  const std::string form =
      "object Form1: TForm1\r\n"
      "  Caption = 'x''; Halt; //'\r\n"
      "  Hint = 'a'#13#10'} end. {'\r\n"
      "  OnClick = 'a} Halt; {'\r\n"
      "  OnDblClick = '*) Halt; (*'\r\n"
      "  TextHeight = 'x}y'\r\n"
      "  object Memo1: TMemo\r\n"
      "    Lines.Strings = (\r\n"
      "      'a''); Halt; Lines.add('''\r\n"
      "      '}'#10'{')\r\n"
      "  end\r\n"
      "end\r\n";
  const Lines out = Generate(form, "x}\nHalt; {.dfm");
  for (const auto& line : out) EXPECT_TRUE(LeavesNothingOpen(line)) << line;
  EXPECT_THAT(out, Contains("    Caption := 'x'#39'; Halt; //';"));
  EXPECT_THAT(out, Contains("    // OnClick := 'a} Halt; {';"));
  EXPECT_THAT(out, Contains("    // TextHeight := 'x}y';"));
  EXPECT_THAT(out, Contains("    Lines.add('a'#39'); Halt; Lines.add('#39);"));
  EXPECT_THAT(out, Contains("//** Runtime Form Creation Procedure - Parsed from x}_Halt; {.dfm **"));
}

// Free Pascal's own modes nest brace comments: there "{ OnClick := '{'; }" stays open, and the
// "}" of a later line ends it, compiling the rest of that line. A commented text holding a
// brace or "(*" is commented out to the end of its line; any other keeps its brace comment.
TEST(HostileValues, CommentedTextsWithBracesGetLineComments) {
  struct Case {
    const char* line;
    const char* written;
  };
  const Case cases[] = {
      {"  OnClick = Button1Click", "    { OnClick := Button1Click; }"},
      {"  OnClick = '{'", "    // OnClick := '{';"},
      {"  OnDblClick = '} Halt(7); //'", "    // OnDblClick := '} Halt(7); //';"},
      {"  OnClick = 'a(*b'", "    // OnClick := 'a(*b';"},
      {"  OnClick = '*) Halt(7); ('", "    { OnClick := '*) Halt(7); ('; }"},
      {"  OnClick = '( *'", "    { OnClick := '( *'; }"},
      {"  OnClick = '// Halt(7);'", "    { OnClick := '// Halt(7);'; }"},
      {"  TextHeight = 13", "    { TextHeight := 13; }"},
      {"  TextHeight = '{'", "    // TextHeight := '{';"},
      {"  TextHeight = '(*'", "    // TextHeight := '(*';"},
      {"  TextHeight = '*)'", "    { TextHeight := '*)'; }"},
  };
  for (const auto& c : cases) {
    for (const bool compilable : {false, true}) {
      GenerationRun run({"object Form1: TForm1", c.line, "end"});
      run.options.textHeight = TextHeight::Comment;
      run.options.compilable = compilable;
      const Lines out = Translated(run.Run());
      EXPECT_EQ(out, Lines({c.written, "    end;"})) << c.line << (compilable ? " (compilable)" : "");
      for (const auto& line : out) EXPECT_TRUE(LeavesNothingOpen(line)) << line;
    }
  }
}

// The file's name stays inside the header comment, which IsHeaderCommentLine knows in both its
// forms.
TEST(HostileValues, HeaderCommentKeepsTheFileNameInside) {
  struct Case {
    const char* label;
    const char* header;
  };
  const Case cases[] = {
      {"UNIT1.DFM", "{** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **}"},
      {"x*)y.dfm", "{** Runtime Form Creation Procedure - Parsed from x*)y.dfm **}"},
      {"a\tb\r\n.dfm", "{** Runtime Form Creation Procedure - Parsed from a_b__.dfm **}"},
      {"x{y.dfm", "//** Runtime Form Creation Procedure - Parsed from x{y.dfm **"},
      {"x}y.dfm", "//** Runtime Form Creation Procedure - Parsed from x}y.dfm **"},
      {"x(*y.dfm", "//** Runtime Form Creation Procedure - Parsed from x(*y.dfm **"},
      {"x{\nHalt(7); }.dfm", "//** Runtime Form Creation Procedure - Parsed from x{_Halt(7); }.dfm **"},
  };
  for (const auto& c : cases) {
    GenerationRun run({"object Form1: TForm1", "end"}, c.label);
    const std::string header = run.Run().front();
    EXPECT_EQ(header, c.header) << c.label;
    EXPECT_TRUE(LeavesNothingOpen(header)) << header;
    EXPECT_TRUE(IsHeaderCommentLine(header)) << header;
  }
}

// Inputs the whole conversion's fuzz target once found generated lines left open with: two
// bytes of options, then a form file.
TEST(HostileValues, FuzzFindingsGiveClosedLines) {
  const std::string folder = std::string(QUARLIN_FIXTURES) + "/fuzz-convert/";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    const std::string bytes = ReadWholeFile(entry.path().string());
    ASSERT_GE(bytes.size(), 2u);
    for (const Inclusion strings : {Inclusion::Include, Inclusion::Ask}) {
      GenerationRun run(SplitLines(ConvertFormFile(std::string_view(bytes).substr(2))));
      run.options.strings = strings;
      run.prompts.answers.assign(8, Answer::Ok);
      for (const auto& line : run.Run()) EXPECT_TRUE(LeavesNothingOpen(line)) << entry.path() << ": " << line;
    }
  }
  EXPECT_GT(files, 0);
}

TEST(HostileValues, NamesAndIdentifiersThatAreNotNamesAreRefused) {
  const char* forms[] = {
      "object Form1: TForm1\r\n  Color = clRed; Halt\r\nend\r\n",
      "object Form1: TForm1\r\n  Left; Halt = 1\r\nend\r\n",
      "object Form1; Halt: TForm1\r\nend\r\n",
      "object Form1: TForm1; Halt\r\nend\r\n",
      "object Form1: TForm1\r\n  Font.Style = [fsBold, fsItalic]; Halt\r\nend\r\n",
  };
  for (const char* form : forms) EXPECT_THROW(ConvertFormFile(form), EFormFileError) << form;
}

// A file name that would put code into the unit heading makes no unit name: the file is refused,
// and the name suggested instead is one.
TEST(HostileValues, UnitNamesFromFileNamesStayNames) {
  LineList lines;
  lines.Assign({"unit"});
  EXPECT_THROW(NameUnit("/out/a;begin Halt; end\n.pas", lines), EUnitNameError);
  EXPECT_EQ(lines.Get(0), "unit");
  EXPECT_EQ(SuggestedUnitName("a;begin Halt; end\n"), "a_begin_Halt_end_");
}

}  // namespace
}  // namespace quarlin::testing
