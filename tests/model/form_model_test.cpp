// The form model: what it finds in small form texts, the quirks of the form text's rules
// included.
#include "model/form_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errors.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

struct Text {
  LineList lines;
  explicit Text(const Lines& text) { lines.Assign(text); }
};

// The elements as "kind@line", a value's with the line it began on ("list@3<1").
std::string Trace(const FormModel& model) {
  // Indexed by the numeric value of ElementKind, so the names must stay in the order of the enum.
  static const char* const kNames[] = {"prop",      "skip", "coll",    "empty", "item", "itemend",
                                       "open",      "list", "nested",  "binary", "object", "end"};
  std::string trace;
  for (const Element& e : model.Elements()) {
    if (!trace.empty()) trace += ' ';
    trace += kNames[static_cast<int>(e.kind)];
    // The flag's meaning depends on the kind: on a property it marks a list opened by "(", on an
    // item's end the ">" that closes the collection. A property opening binary data with "{" is
    // traced without a mark.
    if (e.kind == ElementKind::Property && e.flag) trace += '(';
    if (e.kind == ElementKind::ItemEnd && e.flag) trace += '>';
    trace += '@' + std::to_string(e.line);
    // For these kinds, first is the line on which the value began. Other kinds do not use it that
    // way, so it is left out of their trace.
    if (e.kind == ElementKind::BlockOpen || e.kind == ElementKind::ListEnd || e.kind == ElementKind::NestedListEnd ||
        e.kind == ElementKind::BinaryEnd)
      trace += '<' + std::to_string(e.first);
  }
  return trace;
}

TEST(FormModel, ReadsTheElementsOfEachLineByTheFormTextsRules) {
  struct Case {
    const char* what;
    Lines text;
    std::string trace;
  };
  const Case cases[] = {
      {"properties, a child, end lines",
       {"object F: TForm", "  Left = 1", "  object B: TButton", "    OnClick = X", "  end", "end"},
       "prop@1 object@2 prop@3 end@4 end@5"},
      {"a list holds every line up to the ) that closes it, headers and = included",
       {"object F: TForm", "  Items.Strings = (", "    'a = b'", "    object", "    end", "    'c')", "end"},
       "prop(@1 open@1<1 list@5<1 end@6"},
      {"a list inside a list makes it one no add call takes",
       {"object F: TForm", "  Items.Strings = (", "    (", "      'a')", "    'b')", "end"},
       "prop(@1 open@1<1 nested@4<1 end@5"},
      {"a line of its own without a quote begins binary data on the line before",
       {"object F: TForm", "  Glyph.Data = {", "    0A0B", "    0C}", "end"},
       "prop@1 open@2<1 binary@3<1 end@4"},
      {"a quoted line of its own begins a list on the line before",
       {"object F: TForm", "  Hint = ", "    'a')", "end"}, "prop@1 open@2<1 list@2<1 end@3"},
      {"lines holding = inside binary data are stepped over, headers are not",
       {"object F: TForm", "  Glyph.Data = {", "    0A", "    A = B", "  object B: T", "    0B}", "  end", "end"},
       "prop@1 open@2<1 skip@3 object@4 binary@5<1 end@6 end@7"},
      {"collections and their items",
       {"object F: TForm", "  Columns = <", "    item", "      Width = 5", "      Sub = <", "        item",
        "        end>", "    end", "    item", "    end>", "  Empty = <>", "end"},
       "coll@1 item@2 prop@3 coll@4 item@5 itemend>@6 itemend@7 item@8 itemend>@9 empty@10 end@11"},
      {"an object line is told by its first six non-blank characters",
       {"object F: TForm", "  objectX: T", "  Object B: T", "  end", "end"}, "open@1<0 object@2 end@3 end@4"},
      {"a line holding = is a property line whatever else it holds",
       {"object F: TForm", "  object B: T = 1", "end"}, "prop@1 end@2"},
      {"text without a header is the block of a made-up form", {"  Left = 1", "end"}, "prop@0 end@1"},
  };
  for (const Case& c : cases) {
    Text text(c.text);
    EXPECT_EQ(Trace(FormModel(text.lines)), c.trace) << c.what;
  }
}

// Each property line is split once, at its first "=": what the writers and the picture ask of it.
TEST(FormModel, SplitsEachPropertyLineAtItsFirstEquals) {
  struct Case {
    std::string line;
    // The text before the first "=" just as written apart from its indentation, so a blank before
    // the "=" stays. Path() gives the same text trimmed.
    const char* rawPath;
    // Blanks at both ends are gone, and any later "=" belongs to the value: "X=Y=Z" gives "Y=Z".
    const char* value;
    // Follows from how the value is written: "#13'x'" counts as a string although it starts with
    // no quote, and an empty value is None, not Other.
    ValueKind kind;
    bool event;
  } cases[] = {
      {"  Left = 8", "Left ", "8", ValueKind::Number, false},
      {"  Caption = 'a = b'", "Caption ", "'a = b'", ValueKind::String, false},
      {"  Caption = #13'x'", "Caption ", "#13'x'", ValueKind::String, false},
      {"  OnClick = Button1Click", "OnClick ", "Button1Click", ValueKind::Name, true},
      {"  Font.Style = [fsBold]", "Font.Style ", "[fsBold]", ValueKind::Set, false},
      {"  Lines.Strings = (", "Lines.Strings ", "(", ValueKind::List, false},
      {"  Glyph.Data = {", "Glyph.Data ", "{", ValueKind::Binary, false},
      {"  Columns = <", "Columns ", "<", ValueKind::Collection, false},
      {"  Value = -1.5E3  ", "Value ", "-1.5E3", ValueKind::Number, false},
      {"  Hint =", "Hint ", "", ValueKind::None, false},
      {"  X=Y=Z", "X", "Y=Z", ValueKind::Name, false},
      {"  Tag = ?", "Tag ", "?", ValueKind::Other, false},
      // Further in than the element keeps a place for: found again.
      {std::string(70000, ' ') + "Top = 1", "Top ", "1", ValueKind::Number, false},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that the row with 70000 blanks does not flood a failure message.
    SCOPED_TRACE(c.line.substr(0, 40));
    const Text text({"object F: TForm", c.line, "end"});
    const FormModel model(text.lines);
    const Element& element = model.Elements()[0];
    ASSERT_TRUE(element.IsPropertyLine());
    const PropertyLine property = model.PropertyOf(element);
    EXPECT_EQ(property.RawPath(), c.rawPath);
    EXPECT_EQ(property.Path(), Trimmed(c.rawPath));
    EXPECT_EQ(property.Value(), c.value);
    EXPECT_EQ(property.Kind(), c.kind);
    EXPECT_EQ(property.Event(), c.event);
    // PropertyOf starts from the element and PropertyAt from the line number. Both must find the
    // same split, also where the element cannot hold the position of the "=".
    EXPECT_EQ(property.Text(), model.PropertyAt(1).Text());
    EXPECT_EQ(property.equals, model.PropertyAt(1).equals);
  }
}

TEST(FormModel, FindsTheComponentsTheirNamesAndParents) {
  Text text({"inherited Main: TMainForm", "  object : TPanel", "    inline Frame1: TFrame1", "    end", "  end",
             "  object B: TButton", "  end", "end"});
  const FormModel model(text.lines);
  // Components stand in the order of their headers, the form first, and parent is an index into
  // this same list.
  const auto& c = model.Components();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].CodeName(), "Main");
  EXPECT_EQ(c[0].word, HeaderWord::Inherited);
  EXPECT_EQ(model.Start(), 1);
  EXPECT_EQ(c[1].CodeName(), "Unnamed1");  // nameless: the code needs a name
  EXPECT_TRUE(c[1].name.empty());
  EXPECT_EQ(c[1].className, "TPanel");
  EXPECT_EQ(c[2].parent, 1);
  EXPECT_EQ(c[2].word, HeaderWord::Inline);
  EXPECT_EQ(c[2].endLine, 3);
  // The panel's end line has closed it, so B belongs to the form again.
  EXPECT_EQ(c[3].parent, 0);
  EXPECT_EQ(c[3].headerLine, 5);

  // A made-up form takes the first made-up name; a header word behind a carriage return is an
  // object line that creates nothing.
  Text headless({"  Left = 1", "  object : TButton", "  end", "\r  inherited Q: T", "  end"});
  // The made-up form uses up Unnamed1, so the nameless button becomes Unnamed2.
  const FormModel other(headless.lines);
  ASSERT_EQ(other.Components().size(), 2u);
  EXPECT_EQ(other.Components()[0].CodeName(), "Unnamed1");
  EXPECT_EQ(other.Components()[0].word, HeaderWord::None);
  EXPECT_EQ(other.Components()[1].CodeName(), "Unnamed2");
  EXPECT_EQ(Trace(other), "prop@0 object@1 end@2 object@3 end@4");
  EXPECT_EQ(other.Elements()[3].first, -1);

  LineList empty;
  // The braces matter: with parentheses the statement would declare a variable named empty instead
  // of building a model from the list.
  EXPECT_THROW(FormModel{empty}, EListError);
}

TEST(FormModel, GivesTextLineIsACaptionOrTextOfTheObjectsOwnDepth) {
  struct Case {
    const char* what;
    Lines block;  // inside object B, whose own lines are indented four blanks
    bool gives;
  };
  // The name must match in exact letter case, and the search stops at the first child: a Caption
  // at B's own depth counts after a collection but no longer after object C has ended.
  const Case cases[] = {
      {"its caption", {"    Caption = 'x'"}, true},
      {"its text", {"    Left = 1", "    Text = 'x'"}, true},
      {"in another letter case", {"    caption = 'x'"}, false},
      {"a collection item's caption", {"    Items = <", "      item", "        Caption = 'x'", "      end>"}, false},
      {"after an item's end, deeper than its own", {"    Items = <", "      item", "      end>", "    Caption = 'x'"}, true},
      {"a child's caption", {"    object C: T", "      Caption = 'x'", "    end"}, false},
      {"after its first child", {"    object C: T", "    end", "    Caption = 'x'"}, false},
  };
  for (const Case& c : cases) {
    Lines lines = {"object F: TForm", "  object B: TButton"};
    lines.insert(lines.end(), c.block.begin(), c.block.end());
    lines.insert(lines.end(), {"  end", "end"});
    Text text(lines);
    const FormModel model(text.lines);
    // B is component 1 in every case, because its header comes before that of any child in the
    // block.
    EXPECT_EQ(model.Components()[1].givesTextLine, c.gives) << c.what;
  }
}

TEST(FormModel, TheSurveyReadsItsOwnFacts) {
  Text text({"object F: TForm", "  Width = 5", "  object B: TBitBtn", "    caption = 'x'", "", "    Constraints.MinWidth = 2",
             "    Kind = bkOK", "    Items = <", "      item", "        Left = 1", "      end>", "    Left = 3",
             "    Top = 4", "  end", "end"});
  const FormModel model(text.lines, FormModel::Reading{true});
  ASSERT_EQ(model.Surveyed().size(), 2u);
  EXPECT_TRUE(model.Surveyed()[0].givesWidth);
  EXPECT_EQ(model.Surveyed()[0].className, "TForm");
  // The survey keeps its own list, and surveyed is the component's index in it. GivenValue and
  // Gives take this index, not the one in Components().
  const int b = model.Components()[1].surveyed;
  ASSERT_EQ(b, 1);
  const SurveyedComponent& info = model.Surveyed()[1];
  EXPECT_EQ(info.className, "TBitBtn");
  EXPECT_TRUE(info.givesText);  // in any letter case, unlike GivesTextLine
  EXPECT_FALSE(model.Components()[1].givesTextLine);
  EXPECT_TRUE(info.constrained);
  EXPECT_TRUE(info.left && info.top);
  // The name is found in any letter case, while the value comes back as written.
  EXPECT_EQ(model.GivenValue(b, "kind"), "bkOK");
  EXPECT_EQ(model.GivenValue(b, "Left"), "3");  // the item's Left is the item's
  EXPECT_FALSE(model.Gives(b, "Width"));
  // An index of -1 is answered with false, so a caller need not test for it first.
  EXPECT_FALSE(model.Gives(-1, "Left"));

  // Without the survey only the form's entry is there.
  EXPECT_EQ(FormModel(text.lines).Surveyed().size(), 1u);
}

TEST(FormModel, HeaderLinesAreFoundByNameInAnyLetterCase) {
  Text text({"object F: TForm", "  object Edit1: TEdit", "  end", "  object EDIT1: TEdit", "  end",
             "  Caption = 'object Label1: TLabel'", "  inherited Frame: TFrame", "  end", "end"});
  const FormModel model(text.lines);
  EXPECT_EQ(model.HeaderLineOf("f"), 0);
  EXPECT_EQ(model.HeaderLineOf("edit1"), 1);  // the first of that name
  EXPECT_EQ(model.HeaderLineOf("Frame"), 6);
  EXPECT_EQ(model.HeaderLineOf("Label1"), -1);  // a line holding "=" is no header
  // The whole name has to match; being the start of Edit1 is not enough.
  EXPECT_EQ(model.HeaderLineOf("Edit"), -1);
}

TEST(FormModel, AListRuleMayTakeAListOpeningForALineOfItsOwn) {
  // Answers true for ItemIndex alone, whatever the component, so the "(" of that property opens no
  // list and that of Top still does.
  struct NoList final : FormModel::ListRule {
    bool OpensNoList(int, const PropertyLine& property) const override { return property.Path() == "ItemIndex"; }
  } rule;
  Text text({"object F: TForm", "  ItemIndex = (", "    'a = b')", "  Top = (", "    'c')", "end"});
  const FormModel plain(text.lines);
  EXPECT_TRUE(plain.HasListRuleCandidates());
  EXPECT_EQ(Trace(plain), "prop(@1 open@1<1 list@2<1 prop(@3 open@3<3 list@4<3 end@5");
  FormModel ruled(text.lines, FormModel::Reading{true});
  ruled.ApplyListRule(rule);
  EXPECT_EQ(Trace(ruled), "prop@1 prop@2 prop(@3 open@3<3 list@4<3 end@5");
}

}  // namespace
}  // namespace quarlin::testing
