// Collections: each item becomes a with-block on the collection's Add.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generation_run.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The lines a form holding one component `header` with `properties` writes after the
// component's Name line, up to its end;.
Lines ComponentBlock(const std::string& header, const Lines& properties, Settings options = {}) {
  // The header gets its two blanks here, while the properties have to arrive with the four blanks
  // of a component's own lines.
  Lines form = {"object Form1: TForm1", "  " + header};
  form.insert(form.end(), properties.begin(), properties.end());
  form.insert(form.end(), {"  end", "end"});
  GenerationRun run(form);
  // Replaces the settings as a whole, including the label the constructor gave them. Run sets the
  // mode afterwards, so a mode passed in here has no effect.
  run.options = options;
  const Lines body = Translated(run.Run());
  // After the form's end;, the component's create, with, Parent and Name lines, and the
  // emptying of its text when its own properties give none.
  const std::size_t start = body.size() > 5 && body[5] == "    SetTextBuf('');" ? 6 : 5;
  // Dropping one line removes the component's end;. That holds for a single component whose
  // properties name no other component, since such assignments would follow the last end;.
  return Lines(body.begin() + start, body.end() - 1);
}

// An item's properties move two blanks deeper than the with-line, and its end; stands at their
// depth. The closing end> finishes both the last item and the collection, but writes a single
// end;. SimplePanel, back at four blanks, shows that the component's own block goes on afterwards.
TEST(Collections, AStatusBarsPanels) {
  EXPECT_THAT(ComponentBlock("object StatusBar1: TStatusBar",
                             {"    Panels = <", "      item", "        Width = 50", "      end", "      item",
                              "        Text = 'Ready'", "        Width = 100", "      end>", "    SimplePanel = False"}),
              ElementsAre("    with Panels.Add do begin", "      Width := 50;", "      end;",
                          "    with Panels.Add do begin", "      Text := 'Ready';", "      Width := 100;",
                          "      end;", "    SimplePanel := False;"));
}

// Inside an item the usual conversions still apply: events become comments, string lists become
// add calls and binary data is loaded from a constant. The loading lines stand at the item's six
// blanks here, not at the fixed four of a component's property.
TEST(Collections, AListViewsColumnsWithEventsListsAndPictures) {
  Settings options;
  EXPECT_THAT(ComponentBlock("object ListView1: TListView",
                             {"    Columns = <", "      item", "        Caption = 'Name'",
                              "        OnClick = ColumnClick", "        Items.Strings = (", "          'a'",
                              "          'b')", "      end", "      item", "        Glyph.Data = {",
                              "          04000000" + std::string(56, 'A'), "          BB}", "      end>",
                              "    ViewStyle = vsReport"},
                             options),
              ElementsAre("    with Columns.Add do begin", "      Caption := 'Name';",
                          "      { OnClick := ColumnClick; }", "      Items.add('a');", "      Items.add('b');",
                          "      end;", "    with Columns.Add do begin",
                          "      Glyph.LoadFromStream(HextoStream(GlyphData1));", "      MStream.Free;", "      end;",
                          "    ViewStyle := vsReport;"));
}

// The index in item [0] is not carried over. Empty collections write nothing in the default
// output, whether inside an item or on the component. Width = 3 after the inner collection has to
// land in the outer item's block again.
TEST(Collections, NestedCollectionsAndEmptyOnes) {
  EXPECT_THAT(ComponentBlock("object Grid1: TDBGrid",
                             {"    Bands = <", "      item [0]", "        Columns = <", "          item",
                              "            Width = 10", "          end>", "        Tags = <>", "        Width = 3",
                              "      end>", "    Empty = <>", "    Left = 1"}),
              ElementsAre("    with Bands.Add do begin", "      with Columns.Add do begin", "        Width := 10;",
                          "        end;", "      Width := 3;", "      end;", "    Left := 1;"));
}

// An item without properties still needs its Add, or the panel would be missing, so an empty
// with-block is written. The label after it must be created on Form1 with its usual lines.
TEST(Collections, TheBlocksAroundACollectionAreUntouched) {
  GenerationRun run({"object Form1: TForm1", "  object StatusBar1: TStatusBar", "    Panels = <", "      item",
                     "      end>", "  end", "  object Label1: TLabel", "  end", "end"});
  EXPECT_THAT(Translated(run.Run()),
              ElementsAre("    end;", "  StatusBar1 := TStatusBar.create(Form1);", "  with StatusBar1 do begin",
                          "    Parent:= Form1;", "    Name:= 'StatusBar1';", "    SetTextBuf('');",
                          "    with Panels.Add do begin", "      end;", "    end;", "  Label1 := TLabel.create(Form1);",
                          "  with Label1 do begin", "    Parent:= Form1;", "    Name:= 'Label1';", "    SetTextBuf('');",
                          "    end;"));
}

}  // namespace
}  // namespace quarlin::testing
