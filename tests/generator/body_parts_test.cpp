// The body written on several threads, in parts cut at the children of the form,
// gives the lines, notices and errors one writer gives: what a part needs of the parts before
// it (the number of the next binary constant, what a run writes or tells once, the TabOrders
// set in rising order at the end) is as one writer has it, and a part that fails or does not
// end where the next begins leaves the body to one writer, which fails where it always has.
#include <gtest/gtest.h>

#include <map>

#include "generator/default_writer.h"
#include "generator/body_parts.h"
#include "generation_run.h"

namespace quarlin::testing {
namespace {

const Lines kGlyph = {"    Glyph.Data = {", "      0A0000000102030405060708090A", "      0B0C}"};

// A form of eight panels, each holding a button; `lines[i]` stand among panel i's own
// properties.
Lines Panels(const std::map<int, Lines>& lines) {
  Lines form = {"object Form1: TForm1", "  Caption = 'Form'"};
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    form.insert(form.end(), {"  object Panel" + n + ": TPanel", "    Left = " + n});
    if (const auto found = lines.find(i); found != lines.end())
      form.insert(form.end(), found->second.begin(), found->second.end());
    form.insert(form.end(), {"    object Button" + n + ": TButton", "      TabOrder = " + std::to_string(8 - i),
                             "      Caption = 'B" + n + "'", "    end", "  end"});
  }
  form.push_back("end");
  return form;
}

struct Outcome {
  Lines lines;
  std::vector<std::string> notices, asked;
  int components = 0;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

Outcome Generate(const Lines& form, unsigned threads, void (*options)(Settings&)) {
  GenerationRun run(form);
  if (options != nullptr) options(run.options);
  run.options.reading.threads = threads;
  run.prompts.answers = {Answer::Ok, Answer::Cancel, Answer::Ok, Answer::Ok, Answer::Cancel};
  Outcome outcome;
  try {
    run.Run();
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  outcome.lines = run.output.ToVector();  // after an error, what was written up to it
  outcome.notices = run.generator.Notices();
  outcome.asked = run.prompts.asked;
  outcome.components = run.generator.ComponentCount();
  return outcome;
}

struct Case {
  const char* what;
  std::map<int, Lines> lines;
  void (*options)(Settings&) = nullptr;
};

const Case kCases[] = {
    {"binary data in several parts: THex, HexToStream, MStream and const once, constants numbered on",
     {{1, kGlyph}, {5, kGlyph}, {6, kGlyph}}},
    {"a binary value left out before another: the later constant keeps its number",
     {{1, {"    TextHeight = {", "      0102", "      0304}"}}, {6, kGlyph}}},
    {"binary data left out by the settings", {{2, kGlyph}}, [](Settings& s) { s.binary = Inclusion::Omit; }},
    {"another form named in two parts is told of once", {{1, {"    DataSource = Other.Source"}}, {6, {"    DataSource = other.Items"}}}},
    {"a reference forward across parts is assigned at the end", {{1, {"    PopupMenu = Button6"}}}},
    {"Null in two parts is told of once; TabOrders in rising order over all",
     {{2, {"    Hint = Null"}}, {7, {"    Hint = Null"}}}, [](Settings& s) { s.compilable = true; }},
    {"a list holding a list in a later part", {{6, {"    Lines.Strings = (", "      (", "      'a')", "      )"}}}},
    {"a list that never ends, from a later part on", {{5, {"    Lines.Strings = (", "      'a'"}}}},
    {"binary data that a header interrupts, parts before and after it sound",
     {{1, kGlyph}, {3, {"    Glyph.Data = {", "      0A00000001"}}, {4, {"      02}"}}, {6, kGlyph}}},
    {"questions asked in order", {{1, kGlyph}, {2, {"    Items.Strings = (", "      'a')"}}, {6, kGlyph}},
     [](Settings& s) { s.strings = s.binary = Inclusion::Ask; }},
};

TEST(BodyParts, GivesWhatOneWriterGives) {
  for (const Case& c : kCases) {
    const Lines form = Panels(c.lines);
    const Outcome one = Generate(form, 1, c.options);
    for (const unsigned threads : {2u, 3u, 8u, 16u})
      EXPECT_EQ(Generate(form, threads, c.options), one) << c.what << ", " << threads << " threads";
  }
}

TEST(BodyParts, NumbersConstantsAsOneWriterWhereAnEarlierPartWritesFewerAndShowsTheJoinedBodies) {
  // The second part expects the first one's binary value to be written; it is not, so the
  // part is written again with the constant's true number.
  LineList text;
  text.Assign(Panels({{1, {"    TextHeight = {", "      0102", "      0304}"}}, {6, kGlyph}}));
  const FormModel model(text);
  const Settings settings;
  ScriptedPrompts prompts;
  LineList output;
  Sections sections(output);
  RunRecord record;
  ASSERT_TRUE(WriteBodyInParts(
      model, settings, 2,
      [&](Sections& into, RunRecord& told) { return std::make_unique<DefaultWriter>(model, settings, prompts, into, told); },
      sections, record));
  // The parts' bodies are taken over whole: shown line by line, as before a question, and
  // handed on at the end, they are the same lines.
  sections.Show();
  const Lines lines = output.ToVector();
  sections.ShowLast();
  EXPECT_EQ(output.ToVector(), lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    Glyph.LoadFromStream(HextoStream(GlyphData1));"), lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "const"), 1);
}

}  // namespace
}  // namespace quarlin::testing
