// The LCL's text of a form: its parse, and the comparison of two forms after normalising.
#include "roundtrip/lcl_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarlin::roundtrip {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// As the LCL writes it: the closing lines of lists and binary data as deep as their property,
// the items of collections deeper.
const char* const kWritten =
    "object Form1: TForm\r\n"
    "  Caption = 'x'\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'a'\r\n"
    "    )\r\n"
    "    Glyph.Data = {\r\n"
    "      0102\r\n"
    "    }\r\n"
    "    Columns = <    \r\n"
    "      item\r\n"
    "        Width = 2\r\n"
    "      end    \r\n"
    "      item\r\n"
    "      end>\r\n"
    "    TabOrder = 0\r\n"
    "  end\r\n"
    "  object TTimer\r\n"
    "  end\r\n"
    "end\r\n";

// The sample uses CRLF line ends and values that span lines, so this covers where a value stops as
// well as how a line splits into name and value.
TEST(LclText, ParsesObjectsPropertiesAndValuesOfSeveralLines) {
  const LclObject form = ParseLclText(kWritten);
  EXPECT_EQ(form.name, "Form1");
  EXPECT_THAT(form.properties, ElementsAre(Pair("Caption", "'x'")));
  // This is an ASSERT because the lines below index children[0] and children[1]; with fewer
  // children they would read past the end of the vector.
  ASSERT_EQ(form.children.size(), 2u);
  const LclObject& memo = form.children[0];
  EXPECT_EQ(memo.header, "object Memo1: TMemo");
  // Continuation lines lose the indentation of their property: Memo1's properties stand 4 deep, so
  // 'a' at 6 spaces keeps 2 and the closing parenthesis keeps none. The CR goes, but the blanks
  // after "<" and "end" stay. TabOrder comes last to show that the "end" lines of collection items
  // do not close Memo1.
  EXPECT_THAT(memo.properties,
              ElementsAre(Pair("Lines.Strings", "(\n  'a'\n)"), Pair("Glyph.Data", "{\n  0102\n}"),
                          Pair("Columns", "<    \n  item\n    Width = 2\n  end    \n  item\n  end>"),
                          Pair("TabOrder", "0")));
  // A header without a colon holds only a class, so TTimer must not be taken for the name.
  EXPECT_EQ(form.children[1].name, "");
  // The index passed in counts from 0 and the path from 1, so index 1 gives #2.
  EXPECT_EQ(ObjectPath("Form1", form.children[1], 1), "Form1.#2");
}

TEST(LclText, RefusesWhatIsNoObject) {
  // In turn: empty text, a property outside any object, an object without its end, a line in an
  // object that is neither property nor header, and a second root after the first has closed.
  for (const char* text : {"", "Caption = 'x'\n", "object Form1: TForm\n  Caption = 'x'\n",
                           "object Form1: TForm\n  stray\nend\n", "object A: TForm\nend\nobject B: TForm\nend\n"})
    EXPECT_THROW(ParseLclText(text), std::runtime_error) << text;
}

// Compares a generated and an original form, both "object ...", with the original's own stream
// giving `stream`.
std::optional<std::string> Compared(const std::string& generated, const std::string& original) {
  // A malformed text throws from here, which ends the calling test at that row instead of
  // reporting a difference.
  return CompareForms(ParseLclText(generated), ParseLclText(original));
}

TEST(LclText, ComparesAfterNormalisingOnlyWhatMustDiffer) {
  struct Case {
    const char* what;
    std::string generated, original;
    // Unset when the forms must count as the same; otherwise the whole message, so the path and
    // the side named for each value are checked too.
    std::optional<std::string> difference;
  };
  const Case cases[] = {
      {"the root's header, the order, LCLVersion",
       "object TForm\n  Left = 1\n  Caption = 'x'\nend\n",
       "object Form1: TForm\n  Caption = 'x'\n  LCLVersion = '2.2.6.0'\n  Left = 1\nend\n", std::nullopt},
      {"a value that differs", "object TForm\n  Caption = 'y'\nend\n", "object Form1: TForm\n  Caption = 'x'\nend\n",
       "Form1.Caption: generated 'y', original 'x'"},
      {"a property on one side only", "object TForm\nend\n", "object Form1: TForm\n  Caption = 'x'\nend\n",
       "Form1.Caption: generated absent, original 'x'"},
      {"LCLVersion of a child counts",
       "object TForm\n  object B: TButton\n  end\nend\n",
       "object Form1: TForm\n  object B: TButton\n    LCLVersion = '1'\n  end\nend\n",
       "Form1.B.LCLVersion: generated absent, original '1'"},
      {"client sizes", "object TForm\n  ClientWidth = 1\nend\n", "object Form1: TForm\n  ClientWidth = 2\nend\n",
       std::nullopt},
      {"a size the form file does not give",
       "object TForm\n  object B: TButton\n    Height = 25\n  end\nend\n",
       "object Form1: TForm\n  object B: TButton\n    Height = 0\n  end\nend\n",
       "Form1.B.Height: generated 25, original 0"},
      {"the root's border icons, whether the form file gives them or not",
       "object TForm\n  BorderIcons = [biSystemMenu]\nend\n", "object Form1: TForm\nend\n",
       "Form1.BorderIcons: generated [biSystemMenu], original absent"},
      {"a list, by its first line that differs",
       "object TForm\n  Items.Strings = (\n    'Form1'\n    'a'\n  )\nend\n",
       "object Form1: TForm\n  Items.Strings = (\n    'a'\n  )\nend\n",
       "Form1.Items.Strings: line 2 generated 'Form1', original 'a'"},
      {"the original's 8-bit string, kept as its bytes by the reader",
       "object TForm\n  Caption = 'x\xC2\xA9 \xE2\x82\xAC'\nend\n", "object Form1: TForm\n  Caption = 'x\xA9 \x80'\nend\n",
       std::nullopt},
      {"the generated code's 8-bit byte, which is not the character it stands for in a code page",
       "object TForm\n  Caption = 'x\xA9'\nend\n", "object Form1: TForm\n  Caption = 'x\xA9'\nend\n",
       "Form1.Caption: generated 'x\xA9', original 'x\xC2\xA9'"},
      {"another child", "object TForm\n  object C: TButton\n  end\nend\n",
       "object Form1: TForm\n  object B: TButton\n  end\nend\n",
       "Form1: child 1: generated object C: TButton, original object B: TButton"},
      {"a missing child", "object TForm\nend\n", "object Form1: TForm\n  object B: TButton\n  end\nend\n",
       "Form1: child 1: generated absent, original object B: TButton"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compared(c.generated, c.original), c.difference) << c.what;
}

TEST(LclText, EventsAreComparedByTheHandlerEachNames) {
  const std::string original = "Form1.Button1.OnClick = Button1Click\nForm1.OnCreate = FormCreate\n";
  EXPECT_EQ(CompareEvents(original, original), std::nullopt);
  // Events are matched by their path, not by line position: the missing OnClick is reported as
  // absent, not compared with the OnCreate line that stands first instead.
  EXPECT_EQ(CompareEvents("Form1.OnCreate = FormCreate\n", original),
            "Form1.Button1.OnClick: generated absent, original Button1Click");
  EXPECT_EQ(CompareEvents("Form1.Button1.OnClick = Button2Click\nForm1.OnCreate = FormCreate\n", original),
            "Form1.Button1.OnClick: generated Button2Click, original Button1Click");
}

// The classes the LCL's reader needs: every header's but the root's, in any letter case of the
// header word, nameless, inherited, inline and with an index; string lists that look like
// headers are no header.
TEST(LclText, FormClassesAreThoseOfEveryObjectButTheRoot) {
  // The list closes on the same line as its last item, so Button1 right after it must still be
  // seen as a header. Grid1 has a blank before its colon.
  const char* const text =
      "object Form1: TForm1\n"
      "  object Panel1: TPanel\n"
      "    Lines.Strings = (\n"
      "      'object Fake: TFake')\n"
      "    inherited Button1: TBitBtn [2]\n"
      "    end\n"
      "    Object TTimer\n"
      "    end\n"
      "  end\n"
      "  inline Frame1: TFrame2\n"
      "    object Grid1 : TStringGrid\n"
      "    end\n"
      "  end\n"
      "  object Second: TPanel\n"
      "  end\n"
      "end\n";
  // The set is sorted and holds TPanel once though two objects use it; ElementsAre also fails on
  // extras, so TForm1 or TFake slipping in would show.
  EXPECT_THAT(FormClasses(text), ElementsAre("TBitBtn", "TFrame2", "TPanel", "TStringGrid", "TTimer"));
}

}  // namespace
}  // namespace quarlin::roundtrip
