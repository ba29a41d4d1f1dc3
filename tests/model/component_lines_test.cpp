// Where a component stands in the form text and in the generated code, and back from a line of
// either to its component: on a small form with nesting, a collection and a name given twice,
// in every output the generator writes, and on every corpus form.
#include "model/component_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "files/file_access.h"
#include "generation_run.h"
#include "readers/form_file.h"

namespace quarlin::testing {
namespace {

// Two components named Button1: the code takes them in the order of the form.
const Lines kForm = {
    "object Form1: TForm1",         // 0
    "  Caption = 'Form1'",          // 1
    "  object Panel1: TPanel",      // 2
    "    Left = 8",                 // 3
    "    object Button1: TButton",  // 4
    "      Caption = 'OK'",         // 5
    "    end",                      // 6
    "    Top = 4",                  // 7: the panel's again, after its child
    "  end",                        // 8
    "  object ListView1: TListView",  // 9
    "    Columns = <",              // 10
    "      item",                   // 11
    "        Caption = 'A'",        // 12
    "      end>",                   // 13
    "  end",                        // 14
    "  object Button1: TButton",    // 15
    "  end",                        // 16
    "end",                          // 17
};

TEST(ComponentLines, FormTextLineBelongsToTheInnermostComponentHoldingIt) {
  LineList text;
  text.Assign(kForm);
  const FormModel model(text);
  const std::vector<std::pair<int, int>> cases = {
      {0, 0},  {1, 0},  {2, 1},  {3, 1},  {4, 2},  {5, 2}, {6, 2},  {7, 1},   {8, 1},
      {9, 3},  {12, 3}, {14, 3}, {15, 4}, {16, 4}, {17, 0}, {18, -1}, {-1, -1},
  };
  for (const auto& [line, component] : cases) EXPECT_EQ(ComponentAtFormLine(model, line), component) << line;
  EXPECT_EQ(FormTextLinesOf(model, 1), (LineSpan{2, 8}));
  EXPECT_EQ(FormTextLinesOf(model, 0), (LineSpan{0, 17}));
  EXPECT_TRUE(FormTextLinesOf(model, 5).Empty());
}

TEST(ComponentLines, ComponentWithoutEndLineHoldsTheRestAndMadeUpFormHoldsAll) {
  LineList open;
  open.Assign({"object Form1: TForm1", "  object A: TButton", "  end", "  object B: TPanel", "    Left = 1"});
  const FormModel model(open);
  EXPECT_EQ(ComponentAtFormLine(model, 2), 1);
  EXPECT_EQ(ComponentAtFormLine(model, 4), 2);
  EXPECT_EQ(FormTextLinesOf(model, 2), (LineSpan{3, 4}));
  EXPECT_EQ(FormTextLinesOf(model, 0), (LineSpan{0, 4}));

  LineList headerless;
  headerless.Assign({"  Caption = 'x'", "  object A: TButton", "  end", "  Left = 3"});
  const FormModel madeUp(headerless);
  EXPECT_TRUE(FormTextLinesOf(madeUp, 0).Empty());
  EXPECT_EQ(ComponentAtFormLine(madeUp, 0), 0);
  EXPECT_EQ(ComponentAtFormLine(madeUp, 2), 1);
  EXPECT_EQ(ComponentAtFormLine(madeUp, 3), 0);
}

// Each component's block runs from its with line to its end, every line of it leads back to
// the component, and no line outside the blocks leads anywhere.
void ExpectBlocksOfEveryComponent(const FormModel& model, const LineList& output) {
  const WithBlockIndex index(model, output);
  std::vector<int> owner(output.Count(), -1);
  for (int c = 0; c < static_cast<int>(model.Components().size()); ++c) {
    SCOPED_TRACE(model.Components()[c].CodeName());
    const LineSpan block = index.BlockOf(c);
    ASSERT_FALSE(block.Empty());
    EXPECT_EQ(output.Get(block.first), "  with " + model.Components()[c].CodeName() + " do begin");
    EXPECT_EQ(output.Get(block.last), "    end;");
    for (int line = block.first; line <= block.last; ++line) {
      EXPECT_EQ(owner[line], -1) << "blocks overlap at " << line;
      owner[line] = c;
    }
  }
  for (int line = 0; line < output.Count(); ++line) ASSERT_EQ(index.ComponentAtLine(line), owner[line]) << line;
  EXPECT_EQ(index.ComponentAtLine(output.Count()), -1);
}

bool Holds(const LineList& output, LineSpan span, std::string_view text) {
  for (int line = span.first; line <= span.last; ++line)
    if (output.Get(line).find(text) != std::string_view::npos) return true;
  return false;
}

TEST(ComponentLines, WithBlocksOfEveryOutputLeadToTheirComponents) {
  for (const bool compilable : {false, true})
    for (const bool unit : {false, true}) {
      SCOPED_TRACE(std::string(compilable ? "compilable " : "default ") + (unit ? "unit" : "procedure"));
      GenerationRun run(kForm);
      run.options.compilable = compilable;
      run.Run(unit);
      const FormModel model(run.form.lines);
      ExpectBlocksOfEveryComponent(model, run.output);
      const WithBlockIndex index(model, run.output);
      // The collection's item block inside the list view's is its; the two Button1 come in turn.
      EXPECT_TRUE(Holds(run.output, index.BlockOf(3), "with Columns.Add do begin"));
      EXPECT_LT(index.BlockOf(2).first, index.BlockOf(4).first);
    }
}

TEST(ComponentLines, BlockOfAStoppedRunEndsBeforeTheNextAndUnknownNamesAreLeftOut) {
  GenerationRun run(kForm);
  run.Run();
  const FormModel model(run.form.lines);
  const int panel = WithBlockIndex(model, run.output).BlockOf(1).last;
  const int nextWith = WithBlockIndex(model, run.output).BlockOf(2).first;
  run.output.Delete(panel);
  run.output.Insert(0, "  with Stranger do begin");
  const WithBlockIndex index(model, run.output);
  // One line less before Button1's block and one more: it stands where it stood.
  EXPECT_EQ(index.BlockOf(2).first, nextWith);
  EXPECT_EQ(index.BlockOf(1).last, nextWith - 1);
  EXPECT_EQ(index.ComponentAtLine(0), -1);
}

TEST(ComponentLines, EveryCorpusComponentHasItsBlockInTheDefaultAndCompilableCode) {
  const auto files = CorpusFormNames();
  if (files.empty()) GTEST_SKIP() << "no form files in " << QUARLIN_CORPUS;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    std::string text;
    ConvertFormFile(ReadWholeFile(CorpusPath(name)), text, TextFormOptions{});
    for (const bool compilable : {false, true}) {
      GenerationRun run({});
      run.form.lines.AssignText(text);
      run.options.compilable = compilable;
      run.Run();
      const FormModel model(run.form.lines);
      ExpectBlocksOfEveryComponent(model, run.output);
    }
  }
}

}  // namespace
}  // namespace quarlin::testing
