// The generation driver and the translation loop, on whole runs.
#include "generator/generator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "generation_run.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Small, but it reaches the main branches: plain assignments, a TextHeight line that the tests'
// settings drop, a nested component, and an event line that turns into a comment.
const Lines kSmallForm = {
    "object Form1: TForm1",
    "  Left = 200",
    "  Caption = 'Form1'",
    "  TextHeight = 13",
    "  object Button1: TButton",
    "    Caption = 'OK'",
    "    OnClick = Button1Click",
    "  end",
    "end",
};

// The exact output for kSmallForm, so the two constants have to change together. The variable is a
// plain TForm although the form text says TForm1. The form's with block closes before Button1 is
// created, so blocks follow one another instead of nesting, and the nesting of the form text
// survives in the Parent line.
const Lines kSmallFormProcedure = {
    "{** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **}",
    "",
    "Procedure CreateForm_Form1;",
    "Var",
    "  Form1 : TForm;",
    "  Button1 : TButton;",
    "Begin",
    "  Form1 := TForm.CreateNew(Application);",
    "  with Form1 do begin",
    "    Left := 200;",
    "    Caption := 'Form1';",
    "    end;",
    "  Button1 := TButton.create(Form1);",
    "  with Button1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'Button1';",
    "    Caption := 'OK';",
    "    { OnClick := Button1Click; }",
    "    end;",
    "",
    "Form1.Showmodal;",
    "Form1.Free;",
    "",
    "end;",
};

TEST(GenerationRun, ProcedureModeWritesTheWholeProcedure) {
  GenerationRun run(kSmallForm);
  EXPECT_THAT(run.Run(), ElementsAreArray(kSmallFormProcedure));
  // The form itself is not counted: kSmallForm holds two objects and the count is 1.
  EXPECT_EQ(run.generator.ComponentCount(), 1);
  EXPECT_EQ(run.generator.FormName(), "Form1");
  EXPECT_EQ(run.prompts.repaints, 1);
  // The output is empty when this run begins, so there is nothing to ask about before filling it.
  EXPECT_TRUE(run.prompts.asked.empty());
}

TEST(GenerationRun, UnitModeWrapsTheProcedureWithoutUsesClause) {
  GenerationRun run(kSmallForm);
  // No form file path: no companion file, no clause.
  Lines expected = {"unit", "", "interface", "", "", "Procedure CreateForm_Form1;", "", "implementation", ""};
  // The procedure goes in unchanged, header comment included, below "implementation", while the
  // interface part carries just its heading. Nine lines before it and two after turn its 24 lines
  // into 35.
  expected.insert(expected.end(), kSmallFormProcedure.begin(), kSmallFormProcedure.end());
  expected.insert(expected.end(), {"", "end."});
  EXPECT_THAT(run.Run(true), ElementsAreArray(expected));
}

TEST(GenerationRun, HeaderCommentLinesAreToldByTheirFixedText) {
  EXPECT_TRUE(IsHeaderCommentLine(kSmallFormProcedure.front()));
  EXPECT_TRUE(IsHeaderCommentLine("//** Runtime Form Creation Procedure - Parsed from x{y.dfm **"));
  EXPECT_TRUE(IsHeaderCommentLine("{** Runtime Form Creation Procedure - Parsed from  **}"));
  // Each line here misses the fixed text by one detail, such as a leading blank, missing stars,
  // another comment opener, no blank after "from", or lower case. A looser match would take
  // ordinary source lines for the header.
  for (const char* line : {
           "",
           "Procedure CreateForm_Form1;",
           " {** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **}",
           "// Runtime Form Creation Procedure - Parsed from UNIT1.DFM",
           "(** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **)",
           "/** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **",
           "{** Runtime Form Creation Procedure - Parsed fromUNIT1.DFM **}",
           "{** runtime form creation procedure - parsed from UNIT1.DFM **}",
       })
    EXPECT_FALSE(IsHeaderCommentLine(line)) << line;
}

// The form gets the smallest possible text, a header and its end, so what remains in the output is
// the frame that the generator writes by itself.
TEST(GenerationRun, SkeletonDeclaresTheFormBetweenTheProcedureLineAndBegin) {
  GenerationRun run({"object Form1: TMainForm", "end"});
  const Lines out = run.Run();
  // The slice below reads up to index 5, so a shorter output has to stop the test here instead of
  // running past the end.
  ASSERT_GE(out.size(), 6u);
  // Indexes 0 and 1 are the header comment and the blank line after it; the procedure line is at
  // index 2.
  EXPECT_THAT(Lines(out.begin() + 2, out.begin() + 6),
              ElementsAre("Procedure CreateForm_Form1;", "Var", "  Form1 : TForm;", "Begin"));
  // The class name is not written anywhere.
  for (const auto& line : out) EXPECT_EQ(line.find("TMainForm"), std::string::npos) << line;
  // Translated leaves the body alone: it starts after the form's with line and stops before the
  // closing lines. With no properties and no children, what is left is the line that closes the
  // form's block.
  EXPECT_THAT(Translated(out), ElementsAre("    end;"));
}

TEST(GenerationRun, ClosingLinesFollowTheOptions) {
  struct Case {
    bool showModal, freeForm;
    Lines tail;  // from the form's end;
  };
  // Each option takes away its own line and nothing else. The blank lines around them stay, so
  // with both options off two blank lines stand in a row before "end;".
  const Case cases[] = {
      {true, true, {"    end;", "", "Form1.Showmodal;", "Form1.Free;", "", "end;"}},
      {false, true, {"    end;", "", "Form1.Free;", "", "end;"}},
      {true, false, {"    end;", "", "Form1.Showmodal;", "", "end;"}},
      {false, false, {"    end;", "", "", "end;"}},
  };
  for (const auto& c : cases) {
    GenerationRun run({"object Form1: TForm1", "end"});
    run.options.showModal = c.showModal;
    run.options.freeForm = c.freeForm;
    const Lines out = run.Run();
    // The eight lines before the tail are the header comment, a blank, the procedure line, Var,
    // the form's variable, Begin, the CreateNew line and the with line. Checking the total first
    // makes the slice from index 8 valid and rules out extra lines.
    ASSERT_EQ(out.size(), 8 + c.tail.size());
    EXPECT_EQ(Lines(out.begin() + 8, out.end()), c.tail);
  }
}

TEST(GenerationRun, NonEmptyOutputAsksBeforeItIsReplaced) {
  GenerationRun run(kSmallForm);
  run.Run();
  // The changed first line is a marker: it shows after each call below whether the output was kept
  // or written anew.
  run.output.Put(0, "edited");

  // The scripted answer is set again before every call, because each StartGeneration on a
  // non-empty output asks once.
  run.prompts.answers = {Answer::Yes};
  EXPECT_FALSE(run.generator.StartGeneration(run.options));
  EXPECT_EQ(run.output.Get(0), "edited");  // Yes keeps everything as it was
  // Closing the question without an answer counts as a refusal, so the output survives just as it
  // does after Yes.
  run.prompts.answers = {Answer::Closed};
  EXPECT_FALSE(run.generator.StartGeneration(run.options));
  EXPECT_EQ(run.output.Get(0), "edited");

  // No is the one answer that lets the run go ahead: it gives up the edited text and the output is
  // rebuilt.
  run.prompts.answers = {Answer::No};
  EXPECT_TRUE(run.generator.StartGeneration(run.options));
  // Equality with the whole procedure also shows that variables and counts of the first run do not
  // leak into the second on the same generator.
  EXPECT_THAT(run.output.ToVector(), ElementsAreArray(kSmallFormProcedure));  // the same lines as the first run
  // Three questions for four runs: the first run found the output empty and did not ask.
  EXPECT_THAT(run.prompts.asked, ElementsAre("Save Changes to Pas?", "Save Changes to Pas?", "Save Changes to Pas?"));
}

TEST(GenerationRun, TranslationTraceOfNestedObjectsAndAList) {
  GenerationRun run({
      "object Form1: TForm1",
      "  Left = 192",
      "  Caption = 'Demo'",
      "  TextHeight = 16",
      "  object Panel1: TPanel",
      "    Align = alTop",
      "    object ListBox1: TListBox",
      "      Items.Strings = (",
      "        'Red'",
      "        'Green')",
      "      OnClick = ListBox1Click",
      "    end",
      "  end",
      "end",
  });
  const Lines out = run.Run();
  // The list value spans three lines of the form text. Its opening line writes nothing, each
  // string becomes one Items.add call, and the bracket after 'Green' ends the value, so OnClick is
  // read as a property again. ListBox1 is owned by Form1 but has Panel1 as its parent: the owner
  // is the form at any depth, the parent is the enclosing object.
  EXPECT_THAT(Translated(out), ElementsAre("    Left := 192;", "    Caption := 'Demo';", "    end;",
                                           "  Panel1 := TPanel.create(Form1);", "  with Panel1 do begin",
                                           "    Parent:= Form1;", "    Name:= 'Panel1';", "    SetTextBuf('');", "    Align := alTop;",
                                           "    end;", "  ListBox1 := TListBox.create(Form1);",
                                           "  with ListBox1 do begin", "    Parent:= Panel1;",
                                           "    Name:= 'ListBox1';", "    SetTextBuf('');", "    Items.add('Red');",
                                           "    Items.add('Green');", "    { OnClick := ListBox1Click; }",
                                           "    end;"));
  // Variables are declared in the order in which the objects appear, whatever their depth, with
  // the form first.
  EXPECT_THAT(Lines(out.begin() + 3, out.begin() + 8),
              ElementsAre("Var", "  Form1 : TForm;", "  Panel1 : TPanel;", "  ListBox1 : TListBox;", "Begin"));
  EXPECT_EQ(run.generator.ComponentCount(), 2);
}

// One property line of a form's own block, and what the loop writes for it.
struct PropertyCase {
  std::string line;
  // True selects TextHeight::Comment, false TextHeight::Omit, which writes nothing for the line.
  bool textHeightAsComment;
  // True selects Events::Comment, false Events::Assign, which writes the event as a plain
  // assignment.
  bool commentEvents;
  // Without the form's closing "    end;", which the loop below adds to every case. An empty list
  // means the line is dropped.
  Lines written;
};

TEST(Body, PropertyLinesFollowTheirRules) {
  // The name ends at the first "=", so 'a = b' keeps its own sign inside the value. An opening
  // bracket starts a value of several lines only when it is not closed on the same line, which is
  // why "()" and "{0A1B2C}" pass straight through.
  const PropertyCase cases[] = {
      {"  TextHeight = 13", false, true, {}},
      {"  TextHeight = 13", true, true, {"    { TextHeight := 13; }"}},
      {"  OnCreate = FormCreate", false, true, {"    { OnCreate := FormCreate; }"}},
      {"  OnCreate = FormCreate", false, false, {"    OnCreate := FormCreate;"}},
      {"  Caption = 'a = b'", false, true, {"    Caption := 'a = b';"}},
      // Matched case-sensitively, and "TextHeight" only with its blank.
      {"  textHeight = 13", false, true, {"    textHeight := 13;"}},
      {"  TextHeightX = 13", false, true, {"    TextHeightX := 13;"}},
      {"  onCreate = FormCreate", false, true, {"    onCreate := FormCreate;"}},
      // Values written whole on their line are plain assignments.
      {"  Items.Strings = ()", false, true, {"    Items.Strings := ();"}},
      {"  Glyph.Data = {0A1B2C}", false, true, {"    Glyph.Data := {0A1B2C};"}},
      {"  Font.Style = []", false, true, {"    Font.Style := [];"}},
  };
  for (const auto& c : cases) {
    // The property stands directly in the form's block, so one body line at most comes from it and
    // no component lines mix in.
    GenerationRun run({"object Form1: TForm1", c.line, "end"});
    run.options.textHeight = c.textHeightAsComment ? TextHeight::Comment : TextHeight::Omit;
    run.options.events = c.commentEvents ? Events::Comment : Events::Assign;
    Lines expected = c.written;
    expected.push_back("    end;");
    EXPECT_EQ(Translated(run.Run()), expected) << c.line;
  }
}

// A block gets its "end;" at whichever comes first, the next object line inside it or its own end
// line. Five objects therefore give five "end;" lines, although the form text has end lines in
// places where nothing is written.
TEST(Body, EndLinesCloseEachBlockOnce) {
  GenerationRun run({
      "object Form1: TForm1",
      "  object Panel1: TPanel",  // right after the form's header: closes the form's block
      "    object Panel2: TPanel",  // right after another object line
      "      object Button1: TButton",
      "      END",  // any letter case
      "    end",
      "    Object Label1: TLabel",  // right after an end line: no end;
      "    end",
      "  end",
      "end",
  });
  const Lines body = Translated(run.Run());
  // Form1, Panel1 and Panel2 are each closed by the object line that follows them, and Button1 by
  // END. The end line of Panel2 then writes nothing but still leaves that level, so Label1 gets
  // Panel1 as its parent and not Panel2. The last two end lines find their blocks closed already.
  const Lines expected = {
      "    end;",
      "  Panel1 := TPanel.create(Form1);", "  with Panel1 do begin", "    Parent:= Form1;", "    Name:= 'Panel1';", "    SetTextBuf(\'\');",
      "    end;",
      "  Panel2 := TPanel.create(Form1);", "  with Panel2 do begin", "    Parent:= Panel1;", "    Name:= 'Panel2';", "    SetTextBuf(\'\');",
      "    end;",
      "  Button1 := TButton.create(Form1);", "  with Button1 do begin", "    Parent:= Panel2;",
      "    Name:= 'Button1';", "    SetTextBuf(\'\');",
      "    end;",
      "  Label1 := TLabel.create(Form1);", "  with Label1 do begin", "    Parent:= Panel1;", "    Name:= 'Label1';", "    SetTextBuf(\'\');",
      "    end;",
  };
  EXPECT_EQ(body, expected);
}

TEST(Body, LinesThatOnlyLookLikeHeadersOrEnds) {
  // "objects", "endless" and "end;" are neither header nor end lines: without "=" they are
  // continuation lines, and outside a value they write nothing.
  GenerationRun run({"object Form1: TForm1", "  objects", "  endless", "  end;", "  Left = 1", "end"});
  // "Left = 1" gives no assignment after the stray lines, yet the final end line still closes the
  // form's block.
  EXPECT_EQ(Translated(run.Run()), Lines({"    end;"}));  // the stray lines opened a binary value
}

TEST(Body, ComponentsThatAreNotControlsGetTheSameLines) {
  GenerationRun run({
      "object Form1: TForm1",
      "  object MainMenu1: TMainMenu",
      "    object File1: TMenuItem",
      "      Caption = '&File'",
      "    end",
      "  end",
      "  object Button1: TButton",
      "  end",
      "  object Button2: TButton",
      "  end",
      "end",
  });
  const Lines out = run.Run();
  EXPECT_THAT(Lines(out.begin() + 4, out.begin() + 10),
              ElementsAre("  Form1 : TForm;", "  MainMenu1 : TMainMenu;", "  File1 : TMenuItem;",
                          "  Button1 : TButton;", "  Button2 : TButton;", "Begin"));
  // After the form's "end;" at index 0, each block takes six lines: create, with, Parent, Name,
  // one line for the text, and "end;". The Parent lines of the first three components are
  // therefore at 3, 9 and 15.
  const Lines body = Translated(out);
  EXPECT_EQ(body[3], "    Parent:= Form1;");
  EXPECT_EQ(body[9], "    Parent:= MainMenu1;");
  EXPECT_EQ(body[15], "    Parent:= Form1;");  // Button1 after the menu's end lines
}

TEST(Body, InheritedAndInlineObjectsAreCreatedLikeAnyOther) {
  GenerationRun run({"inherited Form2: TForm2", "  Caption = 'Two'", "  INHERITED Button1: TButton",
                     "    Caption = 'OK'", "  end", "  inline Frame1: TFrame1", "    inherited Label1: TLabel",
                     "    end", "  end", "end"});
  const Lines out = run.Run();
  // An inherited header at the top names the form just as an object header does.
  EXPECT_EQ(out[2], "Procedure CreateForm_Form2;");
  // Label1 shows both rules at once: its parent is Frame1, the inline object around it, while its
  // owner remains Form2. The keywords are recognised in any letter case and leave no trace in the
  // source written.
  EXPECT_THAT(Translated(out),
              ElementsAre("    Caption := 'Two';", "    end;", "  Button1 := TButton.create(Form2);",
                          "  with Button1 do begin", "    Parent:= Form2;", "    Name:= 'Button1';",
                          "    Caption := 'OK';", "    end;", "  Frame1 := TFrame1.create(Form2);",
                          "  with Frame1 do begin", "    Parent:= Form2;", "    Name:= 'Frame1';", "    SetTextBuf('');", "    end;",
                          "  Label1 := TLabel.create(Form2);", "  with Label1 do begin", "    Parent:= Frame1;",
                          "    Name:= 'Label1';", "    SetTextBuf('');", "    end;"));
  EXPECT_TRUE(run.generator.SawAncestorParts());

  // The word has to be the keyword of the header. A component whose name merely begins with
  // "inherited" does not set the flag.
  GenerationRun plain({"object Form1: TForm1", "  object inherited1: TButton", "  end", "end"});
  plain.Run();
  EXPECT_FALSE(plain.generator.SawAncestorParts());
}

TEST(Body, ReferencesToComponentsFurtherDownAreAssignedOnceAllExist) {
  // Read where they stand, they would read variables not yet assigned.
  GenerationRun run({
      "object Form1: TForm1",
      "  ActiveControl = Edit1",
      "  Caption = 'x'",
      "  object Label1: TLabel",
      "    Caption = '&Name'",
      "    FocusControl = EDIT1",  // any letter case: Pascal names are
      "    PopupMenu = Label1",    // itself: created already
      "    OnClick = Edit1",       // written as a comment, where it stands
      "    Left = 1",
      "  end",
      "  object Edit1: TEdit",
      "    Text = 'a'",
      "    PopupMenu = PopupMenu1",
      "  end",
      "  object StatusBar1: TStatusBar",
      "    Panels = <",
      "      item",
      "        Control = PopupMenu1",  // items of collections keep their lines
      "      end>",
      "  end",
      "  object PopupMenu1: TPopupMenu",
      "    Left = 8",
      "  end",
      "end",
  });
  const Lines out = run.Run();
  const Lines body = Translated(out);
  // ActiveControl comes first in the form text but names Edit1, which is created later, so the
  // block begins with Caption.
  EXPECT_EQ(body[0], "    Caption := 'x';");
  // The postponed assignments stand after the last block's "end;", in the order of the form text.
  // They are outside every with block there, so each is written with its component's name in
  // front. The value keeps its spelling, EDIT1, although it was matched to Edit1.
  EXPECT_THAT(Lines(body.end() - 4, body.end()),
              ElementsAre("    end;", "  Form1.ActiveControl := Edit1;", "  Label1.FocusControl := EDIT1;",
                          "  Edit1.PopupMenu := PopupMenu1;"));
  EXPECT_THAT(body, Contains("    PopupMenu := Label1;"));
  EXPECT_THAT(body, Contains("    { OnClick := Edit1; }"));
  EXPECT_THAT(body, Contains("      Control := PopupMenu1;"));
  // A postponed line must not stay in its block as well, where it would read the variable too
  // early.
  for (const char* moved : {"    ActiveControl := Edit1;", "    FocusControl := EDIT1;", "    PopupMenu := PopupMenu1;"})
    EXPECT_THAT(body, Not(Contains(moved))) << moved;
  // The closing lines follow them.
  EXPECT_THAT(Lines(out.end() - 6, out.end()),
              ElementsAre("  Edit1.PopupMenu := PopupMenu1;", "", "Form1.Showmodal;", "Form1.Free;", "", "end;"));
}

TEST(ComponentBlock, TheTextIsEmptiedWhereTheFormFileGivesNone) {
  // Getting its name, a control whose text is empty takes the name as its text; the form file
  // leaves empty texts out.
  struct Case {
    // Printed with a failed check to tell which case it was.
    const char* what;
    // The object's lines as they stand inside the form, from its header to its end line.
    Lines object;
    bool emptied;
  };
  // What counts is a Caption or Text that belongs to the object itself, anywhere in its own block.
  // A dotted name such as Title.Caption, a property of a collection item and one of a child do not
  // count. The call is written before the properties, so the decision needs the whole block; a
  // search that stopped at the collection would miss the Caption 'b' after it.
  const Case cases[] = {
      {"no text", {"  object Edit1: TEdit", "    Left = 1", "  end"}, true},
      {"a caption", {"  object Edit1: TButton", "    Caption = 'OK'", "  end"}, false},
      {"a text", {"  object Edit1: TEdit", "    Left = 1", "    Text = 'a'", "  end"}, false},
      {"only lines", {"  object Edit1: TMemo", "    Lines.Strings = (", "      'a')", "  end"}, true},
      {"a caption of a part", {"  object Edit1: TDBGrid", "    Title.Caption = 'a'", "  end"}, true},
      {"a text of a collection item, then the own caption",
       {"  object Edit1: THeader", "    Sections = <", "      item", "        Text = 'a'", "      end>",
        "    Caption = 'b'", "  end"},
       false},
      {"a text of a collection item only",
       {"  object Edit1: THeader", "    Sections = <", "      item", "        Text = 'a'", "      end>", "  end"},
       true},
      {"a caption of a child only",
       {"  object Edit1: TPanel", "    object Button1: TButton", "      Caption = 'a'", "    end", "  end"},
       true},
  };
  for (const auto& c : cases) {
    Lines form = {"object Form1: TForm1"};
    form.insert(form.end(), c.object.begin(), c.object.end());
    form.push_back("end");
    GenerationRun run(form);
    const Lines body = Translated(run.Run());
    // Index 5 is read below, so a shorter body has to end the test here.
    ASSERT_GT(body.size(), 5u) << c.what;
    EXPECT_EQ(body[4], "    Name:= 'Edit1';") << c.what;
    // Index 0 closes the form's block, 1 to 4 are the create, with, Parent and Name lines, and 5
    // is the place of the call. Comparing the two truth values checks both directions: where the
    // text is given, index 5 holds something else, such as the first property.
    EXPECT_EQ(body[5] == "    SetTextBuf('');", c.emptied) << c.what;
  }
  // A nameless object keeps its empty name, which changes no text.
  GenerationRun nameless({"object Form1: TForm1", "  object TEdit", "  end", "end"});
  EXPECT_THAT(nameless.Run(), Not(Contains("    SetTextBuf('');")));
}

TEST(Body, NamelessHeadersStillGiveSource) {
  GenerationRun run({"object TForm1", "  object TButton", "    Caption = 'x'", "  end", "end"});
  const Lines out = run.Run();
  // A variable needs a name even when the header gives none, so one is made up from a number: the
  // form becomes Unnamed1 and the button Unnamed2. The made-up name serves the source alone; the
  // button's Name line still assigns the empty string.
  EXPECT_EQ(out[2], "Procedure CreateForm_Unnamed1;");
  EXPECT_THAT(Translated(out), ElementsAre("    end;", "  Unnamed2 := TButton.create(Unnamed1);",
                                           "  with Unnamed2 do begin", "    Parent:= Unnamed1;", "    Name:= '';",
                                           "    Caption := 'x';", "    end;"));
}

TEST(Body, TextWithoutHeaderIsTranslatedIntoAFormOfItsOwn) {
  GenerationRun run({"  Left = 1", "  object Button1: TButton", "  end", "end"});
  const Lines out = run.Run();
  // With no header to open a form, one is supplied under a made-up name. It takes the loose Left
  // line as its own property and becomes parent and owner of Button1, which keeps the name it has.
  EXPECT_EQ(out[2], "Procedure CreateForm_Unnamed1;");
  EXPECT_THAT(Translated(out), ElementsAre("    Left := 1;", "    end;", "  Button1 := TButton.create(Unnamed1);",
                                           "  with Button1 do begin", "    Parent:= Unnamed1;",
                                           "    Name:= 'Button1';", "    SetTextBuf('');", "    end;"));
}

TEST(GenerationRun, EmptyFormTextFailsWithTheListError) {
  GenerationRun run(Lines{});
  EXPECT_THROW(run.Run(), EListError);
  // The error comes before any line reaches the output, so no half-written skeleton is left
  // behind.
  EXPECT_TRUE(run.output.Empty());
}

TEST(GenerationRun, AValueThatNeverEndsIsAnError) {
  // The first two values run into the end of the text without their closing bracket. The third
  // does have a closing brace, but an object line comes before it, and that counts as a value that
  // did not end.
  for (const Lines& block : {Lines{"  Items.Strings = (", "    'a'"}, Lines{"  Glyph.Data = {", "    0102"},
                             Lines{"  Glyph.Data = {", "    01", "  object B: TButton", "    02}", "  end"}}) {
    Lines form = {"object Form1: TForm1"};
    form.insert(form.end(), block.begin(), block.end());
    form.push_back("end");
    GenerationRun run(form);
    try {
      run.Run();
      // Reached when the run returns without an error; the first line of the block tells which
      // case it was.
      FAIL() << block[0];
    } catch (const QuarlinError& e) {
      EXPECT_STREQ(e.what(), "The value that begins on line 2 of the form text never ends");
    }
  }
}

TEST(GenerationRun, LongLinesAreNotCut) {
  const std::string caption(600, 'x');
  GenerationRun run({"object Form1: TForm1", "  Caption = '" + caption + "'", "end"});
  // The caption has to come out on one line with all its 600 characters, neither shortened nor
  // split.
  EXPECT_EQ(Translated(run.Run())[0], "    Caption := '" + caption + "';");
}

// A component of another form or data module: the line stays as it is, and the notice names the
// form, once however often it is named, and where it is; the form's own components (those of a
// frame in it too), the root a Lazarus form names Owner, and values that only hold a dot do not.
TEST(Generator, ReferencesToOtherFormsAreKeptAndToldOnce) {
  GenerationRun run({"object Form1: TForm1",
                     "  object Grid1: TDBGrid",
                     "    DataSource = MastData.ItemsSource",
                     "    PopupMenu = Frame1.Menu1",
                     "    Hint = 'see Other.Thing'",
                     "    Tag = 1.5",
                     "    AnchorSideTop.Control = Owner",
                     "    Columns = <",
                     "      item",
                     "        DataSource = mastdata.Other",
                     "      end>",
                     "  end",
                     "  inline Frame1: TFrame1",
                     "  end",
                     "  object Edit1: TEdit",
                     "    PopupMenu = Shared.EditMenu",
                     "  end",
                     "end"});
  const Lines out = run.Run();
  EXPECT_THAT(out, Contains("    DataSource := MastData.ItemsSource;"));
  EXPECT_THAT(run.generator.Notices(),
              ElementsAre("refers to another form: MastData (DataSource = MastData.ItemsSource on line 3 of the form "
                          "text); the procedure compiles where the unit that declares MastData is used",
                          "refers to another form: Shared (PopupMenu = Shared.EditMenu on line 16 of the form text); "
                          "the procedure compiles where the unit that declares Shared is used"));
}

}  // namespace
}  // namespace quarlin::testing
