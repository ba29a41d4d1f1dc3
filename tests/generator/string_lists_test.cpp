// String-list properties: add calls, left out, or asked about.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generation_run.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

// A form holding Memo1, whose block holds `properties`; returns what follows Memo1's Name line
// up to its end;.
Lines MemoBlock(const Lines& properties, GenerationRun& run) {
  Lines form = {"object Form1: TForm1", "  object Memo1: TMemo"};
  form.insert(form.end(), properties.begin(), properties.end());
  form.insert(form.end(), {"  end", "end"});
  // Replaces whatever lines the run was built with, so callers can start from an empty form and
  // set only options and answers.
  run.form.lines.Assign(form);
  const Lines body = Translated(run.Run());
  // "    end;" closing the form, then the lines that open Memo1 (the emptying of its text when
  // the properties give none), then its properties.
  auto start = std::find(body.begin(), body.end(), "    Name:= 'Memo1';") + 1;
  // Skipped so that tests list just the lines their own properties give, whether or not those
  // properties set a text.
  if (start != body.end() && *start == "    SetTextBuf('');") ++start;
  // The last translated line is Memo1's own closing one and is dropped; a block whose properties
  // are all left out gives an empty result.
  return Lines(start, body.end() - 1);
}

// For tests that need only the written lines; those that script answers or read prompts and
// notices afterwards keep their own run and pass it in.
Lines MemoBlock(const Lines& properties, Inclusion strings = Inclusion::Include) {
  GenerationRun run({});
  run.options.strings = strings;
  return MemoBlock(properties, run);
}

// Indented as inside Memo1, two levels deep: four blanks before the property, six before its
// items.
const Lines kTwoLines = {"    Lines.Strings = (", "      'First line'", "      'Second line')"};

TEST(StringLists, IncludedListsBecomeAddCalls) {
  EXPECT_THAT(MemoBlock(kTwoLines), ElementsAre("    Lines.add('First line');", "    Lines.add('Second line');"));
}

TEST(StringLists, OmittedListsLeaveNoTrace) {
  // Left and Top stand on either side of the list, so skipping too little or too much of it would
  // show in the result.
  EXPECT_THAT(MemoBlock({"    Left = 1", kTwoLines[0], kTwoLines[1], kTwoLines[2], "    Top = 2"}, Inclusion::Omit),
              ElementsAre("    Left := 1;", "    Top := 2;"));
}

TEST(StringLists, AskingNamesTheObjectAndEachAnswerHoldsForOneList) {
  GenerationRun run({});
  run.options.strings = Inclusion::Ask;
  // Answers are taken in order: Cancel drops the Lines list, Ok keeps Items. The question names
  // the object and not the property, so both read the same, and being asked twice shows that the
  // first answer is not carried over.
  run.prompts.answers = {Answer::Cancel, Answer::Ok};
  const Lines block = MemoBlock({kTwoLines[0], kTwoLines[1], kTwoLines[2], "    Items.Strings = (", "      'x')"}, run);
  EXPECT_THAT(block, ElementsAre("    Items.add('x');"));
  EXPECT_THAT(run.prompts.asked,
              ElementsAre("Include the String Property of Memo1?", "Include the String Property of Memo1?"));
}

TEST(StringLists, ItemsAreCopiedAsTheyStand) {
  struct Case {
    const char* what;
    Lines properties;
    Lines written;
  };
  // Each item loses its first six characters, whatever they are, and the last one also its final
  // parenthesis. With five blanks, "     'x'" loses its opening quote too and leaves x'; "'y')"
  // has only four characters, so nothing remains and the call is add(). A trailing ".Strings" is
  // dropped from the name in add calls, but a plain assignment keeps it.
  const Case cases[] = {
      {"one item, closed on its own line", {"    Items.Strings = (", "      'only')"}, {"    Items.add('only');"}},
      {"only the list's own parenthesis goes", {"    Items.Strings = (", "      'a)')"}, {"    Items.add('a)');"}},
      {"empty string", {"    Items.Strings = (", "      ''", "      'b')"}, {"    Items.add('');", "    Items.add('b');"}},
      {"control characters and quotes only",
       {"    Items.Strings = (", "      #13#10", "      #39)"},
       {"    Items.add(#13#10);", "    Items.add(#39);"}},
      {"items holding =",
       {"    Items.Strings = (", "      'a=b'", "      'c = d')", "    Left = 3"},
       {"    Items.add('a=b');", "    Items.add('c = d');", "    Left := 3;"}},
      {"items that look like headers and ends",
       {"    Items.Strings = (", "      end", "      object x: y", "      'z')"},
       {"    Items.add(end);", "    Items.add(object x: y);", "    Items.add('z');"}},
      {"the indentation is cut by count", {"    Items.Strings = (", "     'x'", "'y')"}, {"    Items.add(x');", "    Items.add();"}},
      {"a list of a sub-object", {"    Sub.Lines.Strings = (", "      'x')"}, {"    Sub.Lines.add('x');"}},
      {"a list that is not a string list", {"    ColWidths = (", "      64", "      32)"},
       {"    ColWidths.add(64);", "    ColWidths.add(32);"}},
      {"an empty list is a plain value", {"    Items.Strings = ()"}, {"    Items.Strings := ();"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MemoBlock(c.properties), c.written) << c.what;
}

TEST(StringLists, AListHoldingListsOrBinaryValuesIsLeftOutAndToldAbout) {
  struct Case {
    const char* what;
    Lines properties;
  };
  // Top follows each list to show where skipping ends: "2))" closes the inner and outer lists
  // together, while "2)" closes only the inner one, so 'y' must still be skipped.
  const Case cases[] = {
      {"binary data", {"    L = (", "      'a'", "      {", "        " + std::string(64, '0'), "        00})", "    Top = 1"}},
      {"a short binary value", {"    L = (", "      {0A1B}", "      1)", "    Top = 1"}},
      {"an empty list", {"    L = (", "      ()", "      1)", "    Top = 1"}},
      {"a list closed with the outer one", {"    L = (", "      'x'", "      (", "        1", "        2))", "    Top = 1"}},
      {"a list and items after it", {"    L = (", "      (", "        1", "        2)", "      'y')", "    Top = 1"}},
  };
  for (const auto& c : cases) {
    // A fresh run for each case, since exactly one notice is expected from it.
    GenerationRun run({});
    EXPECT_THAT(MemoBlock(c.properties, run), ElementsAre("    Top := 1;")) << c.what;
    EXPECT_THAT(run.generator.Notices(),
                ElementsAre("the list on line 3 of the form text holds lists or binary values, which no add "
                            "call can take; it is left out"))
        << c.what;
  }
}

TEST(StringLists, AListWhoseLineIsLeftOutIsLeftOutWhole) {
  // The item must go with its property line, or an add call would be left for a property that is
  // not written.
  EXPECT_THAT(MemoBlock({"    Left = 1", "    TextHeight = (", "      'x')"}), ElementsAre("    Left := 1;"));
}

TEST(StringLists, AListItsPropertyLineOpensHoldsEveryLineUpToItsClosingOne) {
  // The closing line alone is an item too; the property line gives way to the items.
  EXPECT_THAT(MemoBlock({"    Lines.Strings = (", "      )"}), ElementsAre("    Lines.add();"));
  // Neither " = " nor "end" is read as form structure inside a list; otherwise 'a = b' would
  // become an assignment and "end" would close Memo1 before 'c' is reached.
  EXPECT_THAT(MemoBlock({"    Lines.Strings = (", "      'a = b'", "      end", "      'c')"}),
              ElementsAre("    Lines.add('a = b');", "    Lines.add(end);", "    Lines.add('c');"));
}

}  // namespace
}  // namespace quarlin::testing
