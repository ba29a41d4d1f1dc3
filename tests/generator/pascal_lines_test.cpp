// The check the fuzz target and the hostile-value tests make of every generated line: it must
// read comments as Free Pascal and Delphi do, or it would let lines through that one of them
// compiles into code.
#include "generator/pascal_lines.h"

#include <gtest/gtest.h>

namespace quarlin::testing {
namespace {

TEST(PascalLines, LinesThatLeaveACommentOrStringOpenUnderSomeCompiler) {
  struct Case {
    const char* line;
    bool closed;
  };
  const Case cases[] = {
      {"    { OnClick := Button1Click; }", true},
      {"    // OnDblClick := '} Halt(7); //';", true},
      {"    Caption := 'x'#39'; Halt; //';", true},
      {"    Caption := 'it''s';", true},
      {"    {$IFNDEF FPC} ImeName := 'a'#125''; {$ENDIF}", true},
      {"    Left := 1; // {", true},
      // "(*" opens nothing inside braces, nor "{" inside "(* *)".
      {"    { TextHeight := '(*'; }", true},
      {"    Left := (* a { *) 1;", true},
      {"    (*) Left := 1; *)", true},
      // Inside a comment, "(*)" is "(" and the "*)" that ends it.
      {"    Left := (* a (*) 1;", true},
      // What the generator wrote before: a brace inside a brace comment nests in the fpc and
      // objfpc modes.
      {"    { OnClick := '{'; }", false},
      {"{** Runtime Form Creation Procedure - Parsed from x{y.dfm **}", false},
      // Nested and closed for Free Pascal, but Delphi ends the comment early.
      {"    { a { b } }", false},
      {"    (* a (* b *) *)", false},
      {"    (* a (**) b *)", false},
      // Ended early, a comment that begins the line leaves code after it.
      {"    { OnClick := 'a} Halt; {'; }", false},
      {"    (* OnClick := '*) Halt; (*'; *)", false},
      {"    Caption := 'open;", false},
      {"    Caption := 'a''", false},
      {"    (* a *", false},
      {"    Caption := 'a\n';", false},
      {"    // OnClick := a\nHalt;", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LeavesNothingOpen(c.line), c.closed) << c.line;
}

}  // namespace
}  // namespace quarlin::testing
