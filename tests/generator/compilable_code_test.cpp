// Compilable code: each component created as what it is, and the property lines that code
// cannot take as the form file writes them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "readers/code_pages.h"
#include "support/errors.h"
#include "generation_run.h"
#include "generator/component_classes.h"

namespace quarlin::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// One form with the cases that code must treat differently: a button, menus with items nested two
// deep, and non-visual components whose Left and Top are only their places in the designer. Menu,
// Action and Images name objects that come later in the text, so they can be assigned only once
// those exist.
const Lines kMenusForm = {
    "object Form1: TForm1",
    "  Caption = 'Menus'",
    "  Menu = MainMenu1",
    "  object Button1: TButton",
    "    Left = 8",
    "    Top = 8",
    "    Width = 75",
    "    Height = 25",
    "    Action = Action1",
    "    TabOrder = 0",
    "  end",
    "  object MainMenu1: TMainMenu",
    "    Images = ImageList1",
    "    Left = 16",
    "    Top = 40",
    "    object File1: TMenuItem",
    "      Caption = '&File'",
    "      object Open1: TMenuItem",
    "        Caption = '&Open...'",
    "        OnClick = Open1Click",
    "      end",
    "      object N1: TMenuItem",
    "        Caption = '-'",
    "      end",
    "    end",
    "  end",
    "  object PopupMenu1: TPopupMenu",
    "    Left = 48",
    "    Top = 40",
    "    object Copy1: TMenuItem",
    "      Caption = '&Copy'",
    "    end",
    "  end",
    "  object OpenDialog1: TOpenDialog",
    "    Filter = 'Forms|*.dfm'",
    "    Left = 80",
    "    Top = 40",
    "  end",
    "  object Timer1: TTimer",
    "    Interval = 500",
    "    OnTimer = Timer1Timer",
    "    Left = 112",
    "    Top = 40",
    "  end",
    "  object ImageList1: TImageList",
    "    Left = 144",
    "    Top = 40",
    "  end",
    "  object ActionList1: TActionList",
    "    Left = 176",
    "    Top = 40",
    "    object Action1: TAction",
    "      Caption = 'Go'",
    "    end",
    "  end",
    "end",
};

// The default output gives every component a Parent and copies every line.
const Lines kMenusDefault = {
    "    Caption := 'Menus';",
    "    end;",
    "  Button1 := TButton.create(Form1);",
    "  with Button1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'Button1';",
    "    SetTextBuf('');",
    "    Left := 8;",
    "    Top := 8;",
    "    Width := 75;",
    "    Height := 25;",
    "    TabOrder := 0;",
    "    end;",
    "  MainMenu1 := TMainMenu.create(Form1);",
    "  with MainMenu1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'MainMenu1';",
    "    SetTextBuf('');",
    "    Left := 16;",
    "    Top := 40;",
    "    end;",
    "  File1 := TMenuItem.create(Form1);",
    "  with File1 do begin",
    "    Parent:= MainMenu1;",
    "    Name:= 'File1';",
    "    Caption := '&File';",
    "    end;",
    "  Open1 := TMenuItem.create(Form1);",
    "  with Open1 do begin",
    "    Parent:= File1;",
    "    Name:= 'Open1';",
    "    Caption := '&Open...';",
    "    { OnClick := Open1Click; }",
    "    end;",
    "  N1 := TMenuItem.create(Form1);",
    "  with N1 do begin",
    "    Parent:= File1;",
    "    Name:= 'N1';",
    "    Caption := '-';",
    "    end;",
    "  PopupMenu1 := TPopupMenu.create(Form1);",
    "  with PopupMenu1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'PopupMenu1';",
    "    SetTextBuf('');",
    "    Left := 48;",
    "    Top := 40;",
    "    end;",
    "  Copy1 := TMenuItem.create(Form1);",
    "  with Copy1 do begin",
    "    Parent:= PopupMenu1;",
    "    Name:= 'Copy1';",
    "    Caption := '&Copy';",
    "    end;",
    "  OpenDialog1 := TOpenDialog.create(Form1);",
    "  with OpenDialog1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'OpenDialog1';",
    "    SetTextBuf('');",
    "    Filter := 'Forms|*.dfm';",
    "    Left := 80;",
    "    Top := 40;",
    "    end;",
    "  Timer1 := TTimer.create(Form1);",
    "  with Timer1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'Timer1';",
    "    SetTextBuf('');",
    "    Interval := 500;",
    "    { OnTimer := Timer1Timer; }",
    "    Left := 112;",
    "    Top := 40;",
    "    end;",
    "  ImageList1 := TImageList.create(Form1);",
    "  with ImageList1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'ImageList1';",
    "    SetTextBuf('');",
    "    Left := 144;",
    "    Top := 40;",
    "    end;",
    "  ActionList1 := TActionList.create(Form1);",
    "  with ActionList1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'ActionList1';",
    "    SetTextBuf('');",
    "    Left := 176;",
    "    Top := 40;",
    "    end;",
    "  Action1 := TAction.create(Form1);",
    "  with Action1 do begin",
    "    Parent:= ActionList1;",
    "    Name:= 'Action1';",
    "    Caption := 'Go';",
    "    end;",
    "  Form1.Menu := MainMenu1;",
    "  Button1.Action := Action1;",
    "  MainMenu1.Images := ImageList1;",
};

// Against the default lines above, only Button1 has a Parent and keeps its Left and Top. A menu's
// items are added by Items.Add, an item's own by Add, and Action1 gets its ActionList before its
// with block. SetTextBuf stays with the button alone. TabOrder has moved behind all the blocks,
// ahead of the references.
const Lines kMenusCompilable = {
    "    Caption := 'Menus';",
    "    end;",
    "  Button1 := TButton.create(Form1);",
    "  with Button1 do begin",
    "    Parent:= Form1;",
    "    Name:= 'Button1';",
    "    SetTextBuf('');",
    "    Left := 8;",
    "    Top := 8;",
    "    Width := 75;",
    "    Height := 25;",
    "    end;",
    "  MainMenu1 := TMainMenu.create(Form1);",
    "  with MainMenu1 do begin",
    "    Name:= 'MainMenu1';",
    "    end;",
    "  File1 := TMenuItem.create(Form1);",
    "  with File1 do begin",
    "    MainMenu1.Items.Add(File1);",
    "    Name:= 'File1';",
    "    Caption := '&File';",
    "    end;",
    "  Open1 := TMenuItem.create(Form1);",
    "  with Open1 do begin",
    "    File1.Add(Open1);",
    "    Name:= 'Open1';",
    "    Caption := '&Open...';",
    "    { OnClick := Open1Click; }",
    "    end;",
    "  N1 := TMenuItem.create(Form1);",
    "  with N1 do begin",
    "    File1.Add(N1);",
    "    Name:= 'N1';",
    "    Caption := '-';",
    "    end;",
    "  PopupMenu1 := TPopupMenu.create(Form1);",
    "  with PopupMenu1 do begin",
    "    Name:= 'PopupMenu1';",
    "    end;",
    "  Copy1 := TMenuItem.create(Form1);",
    "  with Copy1 do begin",
    "    PopupMenu1.Items.Add(Copy1);",
    "    Name:= 'Copy1';",
    "    Caption := '&Copy';",
    "    end;",
    "  OpenDialog1 := TOpenDialog.create(Form1);",
    "  with OpenDialog1 do begin",
    "    Name:= 'OpenDialog1';",
    "    Filter := 'Forms|*.dfm';",
    "    end;",
    "  Timer1 := TTimer.create(Form1);",
    "  with Timer1 do begin",
    "    Name:= 'Timer1';",
    "    Interval := 500;",
    "    { OnTimer := Timer1Timer; }",
    "    end;",
    "  ImageList1 := TImageList.create(Form1);",
    "  with ImageList1 do begin",
    "    Name:= 'ImageList1';",
    "    end;",
    "  ActionList1 := TActionList.create(Form1);",
    "  with ActionList1 do begin",
    "    Name:= 'ActionList1';",
    "    end;",
    "  Action1 := TAction.create(Form1);",
    "  Action1.ActionList := ActionList1;",
    "  with Action1 do begin",
    "    Name:= 'Action1';",
    "    Caption := 'Go';",
    "    end;",
    "  Button1.TabOrder := 0;",
    "  Form1.Menu := MainMenu1;",
    "  Button1.Action := Action1;",
    "  MainMenu1.Images := ImageList1;",
};

// Gives the translated lines of a form as compilable code. `classes` is the text of a user's table
// of component classes; when it is empty, nothing is added to the standard ones. The lines come
// back without the head of the routine and its five closing lines, so a test can count from the
// end of the body.
Lines Compiled(const Lines& form, const std::string& classes = "") {
  GenerationRun run(form);
  run.options.compilable = true;
  // A table of its own for every call, so that a class one test adds or replaces is not there for
  // the next.
  auto table = std::make_shared<ComponentClasses>();
  if (!classes.empty()) table->Add(classes, "classes.txt");
  run.options.classes = std::move(table);
  return Translated(run.Run());
}

// A form holding `lines` (objects and their properties, indented as a form's children).
Lines FormOf(const Lines& lines) {
  Lines form = {"object Form1: TForm1"};
  form.insert(form.end(), lines.begin(), lines.end());
  form.push_back("end");
  return form;
}

TEST(CompilableCode, MenusDialogsAndListsInBothOutputs) {
  // This run leaves `compilable` off: the default output must stay as it is, whatever the
  // compilable one does with the same form.
  GenerationRun standard(kMenusForm);
  EXPECT_THAT(Translated(standard.Run()), ElementsAreArray(kMenusDefault));
  EXPECT_THAT(Compiled(kMenusForm), ElementsAreArray(kMenusCompilable));
}

TEST(CompilableCode, ClassesTheTablesDoNotKnowAreToldByTheirLines) {
  // `tie` is how X1 is joined to what holds it; nullptr stands for a component joined to nothing
  // but its owner, where Name follows the with line at once.
  struct Case {
    const char* what;
    Lines lines;
    const char* tie;  // the line after the with-line, before Name
  };
  // The writer has to judge TJvThing by what the form text says of it. Width = 5 is a size, so X1
  // is a control and gets a Parent. Left and Top without a size are a place in the designer, so it
  // gets none. With neither, it is taken for a control. Inside a menu or a menu item the holder
  // decides, and X1 is added to it.
  const Case cases[] = {
      {"a size makes a control", {"  object X1: TJvThing", "    Width = 5", "  end"}, "    Parent:= Form1;"},
      {"a position alone, in any case, makes a non-visual component",
       {"  object X1: TJvThing", "    left = 5", "    top = 6", "  end"}, nullptr},
      {"nothing to tell by stays a control", {"  object X1: TJvThing", "  end"}, "    Parent:= Form1;"},
      {"nested in a menu makes a menu item",
       {"  object M1: TMainMenu", "    object X1: TJvThing", "    end", "  end"}, "    M1.Items.Add(X1);"},
      {"a menu by its name, and its items of a class of their own",
       {"  object M1: TJvPopupMenu", "    Left = 1", "    Top = 2", "    object X1: TJvThing", "    end", "  end"},
       "    M1.Items.Add(X1);"},
      {"nested in a menu item too",
       {"  object M1: TPopupMenu", "    object I1: TMenuItem", "      object X1: TJvThing", "      end", "    end", "  end"},
       "    I1.Add(X1);"},
  };
  for (const auto& c : cases) {
    const Lines body = Compiled(FormOf(c.lines));
    const auto with = std::find(body.begin(), body.end(), "  with X1 do begin");
    ASSERT_NE(with, body.end()) << c.what;
    // with[1] is the line directly after "with X1 do begin", so a tie written after Name would
    // fail as well.
    EXPECT_EQ(with[1], c.tie ? c.tie : "    Name:= 'X1';") << c.what;
    // The first letter is left out because the form text may spell it left or Left; in none of
    // these cases may a position be written.
    EXPECT_THAT(body, Not(Contains(HasSubstr("eft :=")))) << c.what;
  }
}

TEST(CompilableCode, TheUsersTableAddsAndReplacesClasses) {
  const Lines form = FormOf({"  object L1: TMyList", "    Left = 1", "    Top = 2", "    object A1: TMyItem",
                             "      Width = 3", "    end", "  end", "  object S1: TSpinEdit", "    Left = 4",
                             "  end", "  object M1: TJvMainMenu", "    object X1: TMenuItem", "    end", "  end"});
  // The table also holds a comment, a line ended by CR LF and an empty line, none of which may
  // upset the lines after them. children=Owner2 names the property that ties whatever stands in a
  // TMyList to it, so A1, which its Width alone would make a control, gets its Owner2 set to L1.
  const Lines body = Compiled(form,
                              "# our own\n"
                              "TMyList  component  children=Owner2\r\n"
                              "\n"
                              "TSpinEdit control\n"
                              "TJvMainMenu menu\n");
  EXPECT_THAT(body, Contains("  A1.Owner2 := L1;"));
  // TSpinEdit keeps its text in the standard table; the user's line replaces that.
  const auto spin = std::find(body.begin(), body.end(), "    Name:= 'S1';");
  ASSERT_NE(spin, body.end());
  // Declared as a plain control, TSpinEdit counts as one whose text takes over the name, so the
  // text is emptied. With the standard table alone the same class gets no such line, as a case of
  // ANameCopiedIntoAnEmptyTextIsEmptiedAgain shows.
  EXPECT_EQ(spin[1], "    SetTextBuf('');");
  EXPECT_THAT(body, Contains("    M1.Items.Add(X1);"));
}

TEST(CompilableCode, ATableLineItCannotTakeNamesItsPlace) {
  // A line is read as class, kind and attributes, and the message quotes the word that does not
  // fit. "children=" with no name after it counts as an unknown attribute, not as an empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"TFoo bogus", "table.txt:2: unknown kind 'bogus'"},
      {"TFoo", "table.txt:2: the class TFoo needs a kind"},
      {"T-Foo control", "table.txt:2: 'T-Foo' is not a class name"},
      {"TFoo control children=", "table.txt:2: unknown attribute 'children='"},
      {"TFoo control shiny", "table.txt:2: unknown attribute 'shiny'"},
  };
  for (const auto& [line, message] : cases) {
    ComponentClasses table;
    try {
      table.Add(std::string("# header\n") + line + "\n", "table.txt");
      ADD_FAILURE() << line;
    } catch (const QuarlinError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << line;
    }
  }
}

// Setting Name at run time also puts the name into the text of many controls, where loading the
// form would not leave it. If the form text gives no Caption or Text, the writer therefore empties
// it again directly after Name, with SetTextBuf for a control and with Caption for a menu item.
TEST(CompilableCode, ANameCopiedIntoAnEmptyTextIsEmptiedAgain) {
  struct Case {
    const char* what;
    Lines object;
    const char* after;  // the line after Name, or nullptr for none of the emptying lines
  };
  // Only a text of the object itself spares it the emptying: EditLabel.Caption, the Text of a
  // collection item and the Caption of a child button belong to something else. Lines do not spare
  // it either: they are added afterwards, so the name has to be gone from the memo before the
  // first of them. Emptying later would wipe them out.
  const Case cases[] = {
      {"no text", {"  object X1: TEdit", "    Left = 1", "  end"}, "    SetTextBuf('');"},
      {"a caption", {"  object X1: TButton", "    Caption = 'OK'", "  end"}, nullptr},
      {"a text", {"  object X1: TEdit", "    Left = 1", "    Text = 'a'", "  end"}, nullptr},
      {"only lines, added after it", {"  object X1: TMemo", "    Lines.Strings = (", "      'a')", "  end"},
       "    SetTextBuf('');"},
      {"a caption of a part", {"  object X1: TLabeledEdit", "    EditLabel.Caption = 'a'", "  end"},
       "    SetTextBuf('');"},
      {"a text of a collection item only",
       {"  object X1: TJvHeaderControl", "    Sections = <", "      item", "        Text = 'a'", "      end>", "  end"},
       "    SetTextBuf('');"},
      {"a control whose naming copies the name into no text", {"  object X1: TListView", "  end"}, nullptr},
      {"a caption of a child only",
       {"  object X1: TPanel", "    object B1: TButton", "      Caption = 'a'", "    end", "  end"},
       "    SetTextBuf('');"},
      {"a menu item without a caption", {"  object M1: TMainMenu", "    object X1: TMenuItem", "    end", "  end"},
       "    Caption:= '';"},
      {"a text that is not the name's copy", {"  object X1: TSpinEdit", "    Value = 3", "  end"}, nullptr},
      {"a non-visual component", {"  object X1: TTimer", "  end"}, nullptr},
  };
  for (const auto& c : cases) {
    const Lines body = Compiled(FormOf(c.object));
    const auto name = std::find(body.begin(), body.end(), "    Name:= 'X1';");
    ASSERT_NE(name, body.end()) << c.what;
    std::string next = name + 1 == body.end() ? "" : name[1];
    // Past what the class facts give back (a size the form text does not give).
    if (next == "    {$IFDEF FPC}") next = "";
    if (c.after) {
      EXPECT_EQ(next, c.after) << c.what;
    } else {
      // These cases forbid only the two emptying lines, since what else follows Name depends on
      // the object, such as the Caption of the button.
      EXPECT_NE(next, "    SetTextBuf('');") << c.what;
      EXPECT_NE(next, "    Caption:= '';") << c.what;
    }
  }
  // A nameless object keeps its empty name, which changes no text.
  EXPECT_THAT(Compiled({"object Form1: TForm1", "  object TEdit", "  end", "end"}),
              Not(Contains("    SetTextBuf('');")));
}

TEST(CompilableCode, PropertyLinesCodeCannotTakeAsWritten) {
  struct Case {
    const char* what;
    const char* className;  // of X1, on the form with a size of its own
    Lines properties;
    Lines written;  // X1's lines after its SetTextBuf and its size, up to its end
  };
  // DesignSize, the Explicit sizes, and client sizes beside Width and Height are dropped. What
  // only Delphi has goes inside {$IFNDEF FPC}, which Free Pascal skips, and an event becomes a
  // comment. Width, Height and Left move behind the constraints. The Cells list starts with its
  // count, 2, followed by column, row and text for each cell: 0, 1, 'a' becomes Cells[0, 1] := 'a'
  // and 3, 4, 'b' becomes Cells[3, 4] := 'b'.
  const Case cases[] = {
      {"kept by the form file alone", "TEdit",
       {"    DesignSize = (", "      185", "      41)", "    ExplicitWidth = 3", "    Left = 1"}, {"    Left := 1;"}},
      {"Delphi's alone", "TEdit", {"    Ctl3D = False", "    BevelInner = bvNone"},
       {"    {$IFNDEF FPC} Ctl3D := False; {$ENDIF}", "    {$IFNDEF FPC} BevelInner := bvNone; {$ENDIF}"}},
      {"an event of a part the library does not have, and another property of it", "TEdit",
       {"    Sub.OnClick = SubClick", "    Sub.Once = 1"},
       {"    { Sub.OnClick := SubClick; }", "    {$IFNDEF FPC} Sub.Once := 1; {$ENDIF}"}},
      {"client sizes beside sizes", "TPanel", {"    ClientHeight = 58", "    ClientWidth = 5"}, {}},
      {"sizes after the constraints that limit them", "TEdit",
       {"    Left = 1", "    Constraints.MinWidth = 9", "    Hint = 'x'"},
       {"    Constraints.MinWidth := 9;", "    Hint := 'x';", "    Width := 3;", "    Height := 4;", "    Left := 1;"}},
      {"a list replaces the lines there", "TComboBox", {"    Items.Strings = (", "      'a'", "      'b')"},
       {"    Items.Clear;", "    Items.add('a');", "    Items.add('b');"}},
      {"a list of numbers is an array", "TStringGrid", {"    ColWidths = (", "      64", "      -1", "      2.5)"},
       {"    ColWidths[0] := 64;", "    ColWidths[1] := -1;", "    ColWidths[2] := 2.5;"}},
      {"a grid's cells", "TStringGrid",
       {"    Cells = (", "      2", "      0", "      1", "      'a'", "      3", "      4", "      'b')"},
       {"    Cells[0, 1] := 'a';", "    Cells[3, 4] := 'b';"}},
      {"strings for both compilers", "TEdit",
       {"    TextHint = 'Copyright '#169' 2001'", "    Hint = 'x'#55357#56832", "    Text = 'caf\xe9'"},
       {"    TextHint := {$IFDEF FPC}'Copyright '#$C2#$A9' 2001'{$ELSE}'Copyright '#169' 2001'{$ENDIF};",
        "    Hint := {$IFDEF FPC}'x'#$F0#$9F#$98#$80{$ELSE}'x'#55357#56832{$ENDIF};",
        "    Text := {$IFDEF FPC}'caf'#$C3#$A9''{$ELSE}'caf\xe9'{$ENDIF};"}},
      {"no comment opens where a compiler skips a branch", "TEdit", {"    TextHint = '{*'#169'*}'", "    ImeName = 'a}'"},
       {"    TextHint := {$IFDEF FPC}''#123''#42''#$C2#$A9''#42''#125''{$ELSE}''#123''#42''#169''#42''#125''{$ENDIF};",
        "    {$IFNDEF FPC} ImeName := 'a'#125''; {$ENDIF}"}},
  };
  // In the string cases Free Pascal's branch holds UTF-8: #169 becomes #$C2#$A9, and the pair
  // #55357#56832 is the one character U+1F600, hence the four bytes #$F0#$9F#$98#$80. Braces and
  // asterisks are written by number, { as #123, * as #42 and } as #125, because a compiler that
  // skips a branch does not see its strings as strings and could take them for a comment.
  for (const auto& c : cases) {
    // Both sizes are given in every case. For a size that the form text leaves out the writer may
    // add lines of its own, as the first case of CodeDoesWhatLoadingDoes shows, and those would
    // stand among the expected ones.
    Lines object = {"  object X1: " + std::string(c.className), "    Width = 3", "    Height = 4"};
    object.insert(object.end(), c.properties.begin(), c.properties.end());
    object.push_back("  end");
    const Lines body = Compiled(FormOf(object));
    auto start = std::find(body.begin(), body.end(), "    Name:= 'X1';");
    ASSERT_NE(start, body.end()) << c.what;
    if (start[1] == "    SetTextBuf('');") ++start;
    // Passed over only where both sizes come first; in the case with constraints they are written
    // later and belong to the expected lines.
    if (start[1] == "    Width := 3;" && start[2] == "    Height := 4;") start += 2;
    const auto end = std::find(start, body.end(), "    end;");
    EXPECT_THAT(Lines(start + 1, end), ElementsAreArray(c.written)) << c.what;
  }
  // A reference to the root, which a Lazarus form file names Owner, is set outside the block.
  const Lines body = Compiled(FormOf({"  object X1: TEdit", "    Width = 3", "    Height = 4",
                                      "    AnchorSideLeft.Control = Owner", "  end"}));
  EXPECT_THAT(body, Contains("  X1.AnchorSideLeft.Control := Form1;"));
}

// Free Pascal's branch gets the UTF-8 of the characters that an 8-bit string's bytes are in the
// form's code page; Delphi's keeps the bytes. In UTF-8 the bytes are already those.
TEST(CompilableCode, EightBitStringsAreReadInTheFormsCodePage) {
  // The same byte, E9, read in several pages. In windows-1252 and iso-8859-15 it is U+00E9, in
  // UTF-8 C3 A9; in windows-1251 it is U+0439, D0 B9; in windows-1253 it is U+03B9, CE B9. For a
  // form already in UTF-8 the byte is passed on unchanged, only written by number. Delphi's branch
  // is the same in every case.
  struct Case {
    const char* page;  // the page the form was read in; nullptr: that of an automatic reading
    const char* fpc;
  } cases[] = {
      {nullptr, "'caf'#$C3#$A9''"},
      {"windows-1252", "'caf'#$C3#$A9''"},
      {"windows-1251", "'caf'#$D0#$B9''"},
      {"windows-1253", "'caf'#$CE#$B9''"},
      {"iso-8859-15", "'caf'#$C3#$A9''"},
      {"utf-8", "'caf'#$E9''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page == nullptr ? "automatic" : c.page);
    GenerationRun run({"object Form1: TForm1", "  Caption = 'caf\xE9'", "end"});
    run.options.compilable = true;
    if (c.page != nullptr) run.form.page = FindCodePage(c.page);
    EXPECT_THAT(Translated(run.Run()),
                ElementsAre("    Caption := {$IFDEF FPC}" + std::string(c.fpc) + "{$ELSE}'caf\xE9'{$ENDIF};", "    end;"));
  }
}

TEST(CompilableCode, BinaryDataNoLoadFromStreamTakesIsReadAsLoadingReadsIt) {
  GenerationRun run(FormOf({"  object ImageList1: TImageList", "    Bitmap = {", "      0A0B0C0D}",
                            "    Items.Data = {", "      0102}", "  end", "  object Image1: TImage",
                            "    Picture.Data = {", "      07544269746D617004000000424D0000}", "  end"}));
  // The whole output is kept and not the translated body alone, since the constants and the reader
  // routine stand before the body.
  run.options.compilable = true;
  const Lines out = run.Run();
  // The number at the end runs on over all components, 1, 2 and 3, and the name before it is the
  // property path without its dot, so Items.Data gives ItemsData2. The image list's data goes
  // through ReadBinaryProperty, which takes the path as a text; the image's Picture has a
  // LoadFromStream of its own to call.
  EXPECT_THAT(out, Contains("    ReadBinaryProperty(ImageList1, 'Bitmap', HextoStream(Bitmap1));"));
  EXPECT_THAT(out, Contains("    ReadBinaryProperty(ImageList1, 'Items.Data', HextoStream(ItemsData2));"));
  EXPECT_THAT(out, Contains("    Picture.LoadFromStream(HextoStream(PictureData3));"));
  // The whole data for the component's reader; the picture's own bytes alone for LoadFromStream.
  EXPECT_THAT(out, Contains("    _0A,_0B,_0C,_0D);"));
  EXPECT_THAT(out, Contains("    _42,_4D,_00,_00);"));
  // Written once, among the nested routines after the declarations.
  const std::string reader =
      "  procedure ReadBinaryProperty( Component : TComponent; const Path : string; Data : TMemoryStream );";
  // Two properties are read through this routine, and one declaration has to serve both.
  EXPECT_EQ(std::count(out.begin(), out.end(), reader), 1);
  const auto at = std::find(out.begin(), out.end(), reader);
  EXPECT_LT(std::find(out.begin(), out.end(), "  Image1 : TImage;"), at);
  EXPECT_LT(at, std::find(out.begin(), out.end(), "Begin"));
}

TEST(CompilableCode, TabOrderAndItemIndexAreSetOnceEverythingExists) {
  // Set in form order, TabOrder 2 of the first of three siblings would be cut down to 0, and an
  // ItemIndex before the items are added is out of range.
  const Lines body = Compiled(FormOf({"  object A: TEdit", "    TabOrder = 2", "  end", "  object B: TEdit",
                                      "    TabOrder = 0", "  end", "  object C: TRadioGroup", "    ItemIndex = 1",
                                      "    Items.Strings = (", "      'x'", "      'y')", "    TabOrder = 1", "  end"}));
  // Compiled has cut off the closing lines, so the last five are the end of the final block and
  // the assignments behind it. TabOrder goes by its value and not by the place in the form: B with
  // 0, C with 1, A with 2. ItemIndex comes after them, when the items of C have long been added.
  EXPECT_THAT(Lines(body.end() - 5, body.end()),
              ElementsAre("    end;", "  B.TabOrder := 0;", "  C.TabOrder := 1;", "  A.TabOrder := 2;",
                          "  C.ItemIndex := 1;"));
  // Four spaces would mean a line inside a with block: none may be left there beside the late
  // assignment.
  EXPECT_THAT(body, Not(Contains(HasSubstr("    TabOrder"))));
}

// What the reader does and code must do too: a setter that changes other properties at run time
// (TBitBtn.Kind) comes first and what it changed is given back where the form text does not give
// it; a collection is emptied before its items, an editor's keystrokes where none are given.
TEST(CompilableCode, CodeDoesWhatLoadingDoes) {
  struct Case {
    const char* what;
    Lines object;   // on the form, ended by its end line
    Lines written;  // its lines after its Name line, up to its end
  };
  // In the first case Cancel is given as True, so its own line follows Kind and has the last word.
  // Caption, Default, DefaultCaption, Glyph and ModalResult are not given, so each is put back
  // after Kind, for Free Pascal only. In the second case all of them but Glyph are given, so Glyph
  // alone is put back, and Kind moves from the last place in the form text to the first in the
  // code.
  const Case cases[] = {
      {"a kind's caption and Cancel given back, with the sizes the form text does not give",
       {"  object BitBtn1: TBitBtn", "    Left = 8", "    Cancel = True", "    Kind = bkCancel"},
       {"    SetTextBuf('');", "    {$IFDEF FPC}", "    Height := 0;", "    Width := 0;", "    {$ENDIF}",
        "    Kind := bkCancel;", "    {$IFDEF FPC} Caption := ''; {$ENDIF}", "    {$IFDEF FPC} Default := False; {$ENDIF}",
        "    {$IFDEF FPC} DefaultCaption := False; {$ENDIF}", "    {$IFDEF FPC} Glyph.Assign(nil); {$ENDIF}",
        "    {$IFDEF FPC} ModalResult := 0; {$ENDIF}", "    Left := 8;", "    Cancel := True;"}},
      {"all that it changes given", {"  object B: TBitBtn", "    Caption = 'Go'", "    Default = True", "    Width = 75",
                                     "    Height = 30", "    Cancel = True", "    ModalResult = 1",
                                     "    DefaultCaption = True", "    Kind = bkOK"},
       {"    Kind := bkOK;", "    {$IFDEF FPC} Glyph.Assign(nil); {$ENDIF}", "    Caption := 'Go';",
        "    Default := True;", "    Width := 75;", "    Height := 30;", "    Cancel := True;", "    ModalResult := 1;",
        "    DefaultCaption := True;"}},
      {"a collection replaces its items, an empty one is left as it is",
       {"  object Bar: TStatusBar", "    Panels = <", "      item", "        Width = 50", "      end>",
        "  object List: TListView", "    Width = 9", "    Height = 9", "    Columns = <>", "  end"},
       {"    TCollection(Panels).Clear;", "    with Panels.Add do begin", "      Width := 50;", "      end;"}},
      {"an item whose collection's Add gives a TCollectionItem is cast to its class",
       {"  object Q: TSQLQuery", "    Params = <", "      item", "        Name = 'id'", "      end>"},
       {"    TCollection(Params).Clear;", "    with TSQLDBParam(Params.Add) do begin", "      Name := 'id';",
        "      end;"}},
      {"an editor made in code has keystrokes loading does not give", {"  object Ed: TSynEdit", "    Left = 1"},
       {"    SetTextBuf('');", "    {$IFDEF FPC}", "    Keystrokes.Clear;", "    {$ENDIF}", "    Left := 1;"}},
      {"a divider bevel made in code has a bold font loading does not give",
       {"  object D: TDividerBevel", "    Width = 9", "    Height = 9", "    Caption = 'x'"},
       {"    {$IFDEF FPC}", "    Font.Style := [];", "    ParentFont := True;", "    {$ENDIF}", "    Width := 9;",
        "    Height := 9;", "    Caption := 'x';"}},
  };
  for (const auto& c : cases) {
    Lines object = c.object;
    object.push_back("  end");
    const Lines body = Compiled(FormOf(object));
    // "  object " is nine characters long, so the name runs from index 9 up to the colon: "
    // object BitBtn1: TBitBtn" gives BitBtn1.
    const std::string name = c.object[0].substr(9, c.object[0].find(':') - 9);
    const auto start = std::find(body.begin(), body.end(), "    Name:= '" + name + "';");
    ASSERT_NE(start, body.end()) << c.what;
    // The component's own block ends with four spaces before "end;". The block of a collection
    // item ends with six, so it is passed over and stays among the compared lines.
    const auto end = std::find(start, body.end(), "    end;");
    // Compared from directly after Name: the emptying line and the sizes count here, since what is
    // added to match loading is the very thing under test.
    EXPECT_THAT(Lines(start + 1, end), ElementsAreArray(c.written)) << c.what;
  }
}

// A frame has no ShowModal: code that shows it on its own would not compile.
TEST(CompilableCode, AFrameIsMadeAsAFrameAndNotShownOnItsOwn) {
  GenerationRun frame({"object Frame1: TFrame1", "  TabStop = True", "  TabOrder = 0", "end"});
  frame.options.compilable = true;
  // The whole output is searched, since the call that shows a form stands among the closing lines,
  // which Translated would cut off.
  const Lines out = frame.Run();
  // The instance is made as a TFrame, not as the TFrame1 that the form text names.
  EXPECT_THAT(out, Contains("  Frame1 := TFrame.Create(Application);"));
  EXPECT_THAT(out, Not(Contains(HasSubstr("Showmodal"))));
  EXPECT_THAT(out, Contains("Frame1.Free;"));
  EXPECT_THAT(frame.generator.Notices(), Contains(HasSubstr("Frame1 is a frame, which is shown only on a parent")));

  // The same run over a form shows that "Showmodal" is how the call is spelled, so that its
  // absence for the frame means something.
  GenerationRun form({"object Form1: TForm1", "  Caption = 'x'", "end"});
  form.options.compilable = true;
  EXPECT_THAT(form.Run(), Contains("Form1.Showmodal;"));
  EXPECT_THAT(form.generator.Notices(), Not(Contains(HasSubstr("is a frame"))));
}

}  // namespace
}  // namespace quarlin::testing
