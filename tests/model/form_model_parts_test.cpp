// The model read in parts on several threads is the model read on one: every element,
// component, survey entry, property chain and header, over the corpus and over texts whose
// guessed parts do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <sstream>

#include "corpus_files.h"
#include "files/file_access.h"
#include "model/form_model.h"
#include "readers/form_file.h"

namespace quarlin::testing {
namespace {

// Everything the model holds, as text, so that a difference shows where it is.
std::string Described(const FormModel& model, const std::vector<std::string>& names) {
  std::ostringstream out;
  out << "start " << model.Start() << " open " << model.ValueOpenAtEnd() << " candidates "
      << model.HasListRuleCandidates() << "\n";
  for (const Element& e : model.Elements()) {
    out << "e " << int(e.kind) << ' ' << e.flag << ' ' << e.line << ' ';
    if (e.IsPropertyLine()) out << e.lead << '=' << e.equals << "\n";
    else if (e.kind == ElementKind::ItemOpen || e.kind == ElementKind::ItemEnd) out << e.depth << "\n";
    else out << e.first << "\n";
  }
  for (const Component& c : model.Components())
    out << "c " << c.name << '|' << c.className << ' ' << c.unnamed << ' ' << int(c.word) << ' ' << c.parent << ' '
        << c.headerLine << ' ' << c.endLine << ' ' << c.surveyed << ' ' << c.givesTextLine << "\n";
  for (std::size_t s = 0; s < model.Surveyed().size(); ++s) {
    const SurveyedComponent& c = model.Surveyed()[s];
    out << "s " << c.className << ' ' << c.parent << ' ' << c.headerLine << ' ' << c.givesText << c.givesWidth
        << c.givesHeight << c.constrained << c.left << c.top << " :";
    for (int p = c.firstProperty; p >= 0; p = model.SurveyedProperties()[static_cast<std::size_t>(p)].next)
      out << ' ' << model.SurveyedProperties()[static_cast<std::size_t>(p)].line;
    out << "\n";
  }
  for (const std::string& name : names) out << "h " << name << ' ' << model.HeaderLineOf(name) << "\n";
  return out.str();
}

std::string Both(const LineList& text, unsigned threads) {
  std::vector<std::string> names;
  const FormModel one(text);
  for (const Component& c : one.Components()) names.emplace_back(c.name);
  names.insert(names.end(), {"Nowhere", "form1", "BUTTON3"});
  return Described(FormModel(text, FormModel::Reading{true}, threads), names);
}

TEST(FormModelParts, AreTheModelReadWhole) {
  std::vector<LineList> texts;
  for (const std::string& name : CorpusFormNames()) {
    try {
      texts.emplace_back().AssignText(ConvertFormFile(ReadWholeFile(CorpusPath(name))));
    } catch (const std::exception&) {
      texts.pop_back();
    }
  }
  // Children whose parts do not end where the next begins, the form's own lines after its
  // children, nameless objects, collections and values across a guessed start, and names given
  // twice in other letter cases (the first is the one found).
  const std::vector<std::vector<std::string>> made = {
      {"object Form1: TForm1", "  object A: TPanel", "    Items.Strings = (", "  object B: TPanel", "    'x')",
       "  end", "  object C: TPanel", "  end", "  Caption = 'late'", "  Width = 3", "  object : TPanel", "  end",
       "  object D: TPanel", "    Cols = <", "  object E: TPanel", "      item", "      end>", "  end", "  end",
       "  object : TLabel", "    Caption = 'n'", "  end", "  Top = 1", "  object a: TPanel", "  end", "  object d: TPanel",
       "  end", "end"},
      {"object : TForm", "  object A: TEdit", "    Glyph.Data = {", "  object B: TEdit", "      0102}", "  end", "  end",
       "  object : TEdit", "    Text = 'x'", "  end", "  object C: TEdit", "  end", "end"},
  };
  for (const auto& lines : made) texts.emplace_back().Assign(lines);
  for (const LineList& text : texts)
    for (const unsigned threads : {2u, 3u, 9u}) ASSERT_EQ(Both(text, threads), Both(text, 1)) << text.Get(0);
}

// The compilable output's rule, applied once the form is read, reads on from the first line it
// takes otherwise as a reading that knew it from the start; read in parts or not, the model is the
// same. Here it takes every ItemIndex list, and a Left list of a component with constraints of its
// own, which its later lines give.
TEST(FormModelParts, TakeTheListRuleAsTheModelReadWhole) {
  struct Rule final : FormModel::ListRule {
    const FormModel* model = nullptr;
    bool OpensNoList(int surveyed, const PropertyLine& property) const override {
      return property.Path() == "ItemIndex" ||
             (property.Path() == "Left" && surveyed > 0 && model->Surveyed()[static_cast<std::size_t>(surveyed)].constrained);
    }
  };
  LineList text;
  text.Assign({"object Form1: TForm1", "  object A: TPanel", "    Left = (", "      'x')", "  end", "  object B: TEdit",
               "    Left = 2", "  end", "  object C: TPanel", "    Left = (", "    object D: TEdit", "    end", "      'y')",
               "    Constraints.MinWidth = 1", "  end", "  object F: TEdit", "    ItemIndex = (", "      'a'", "      1)",
               "  end", "  object : TPanel", "    Caption = 'z'", "  end", "  object G: TPanel", "  end", "end"});
  const auto ruled = [&](unsigned threads) {
    FormModel model(text, FormModel::Reading{true}, threads);
    Rule rule;
    rule.model = &model;
    model.ApplyListRule(rule);
    return Described(model, {"D", "G"});
  };
  const std::string one = ruled(1);
  EXPECT_NE(one, Described(FormModel(text, FormModel::Reading{true}), {"D", "G"}));
  for (const unsigned threads : {2u, 3u, 9u}) EXPECT_EQ(ruled(threads), one) << threads << " threads";
}

}  // namespace
}  // namespace quarlin::testing
