// A text form read in parts on several threads gives the form text that one reader gives, and
// where the parts do not fit (a guess at a child's header that is none, a fault in any part) the
// text one reader gives, its error and what it wrote before it included.
#include <gtest/gtest.h>

#include "readers/form_file.h"
#include "support/parallel.h"
#include "support/line_list.h"

namespace quarlin::testing {
namespace {

struct Read {
  std::string text, error;
  bool operator==(const Read&) const = default;
};

Read ReadForm(const std::string& form, unsigned threads) {
  TextFormOptions options;
  options.threads = threads;
  Read read;
  try {
    ConvertFormFile(form, read.text, options);  // keeps the whole lines before an error
  } catch (const std::exception& e) {
    read.error = e.what();
  }
  return read;
}

// `count` times 中 in GBK.
std::string Zhong(int count) {
  std::string pairs;
  for (int i = 0; i < count; ++i) pairs += "\xD6\xD0";
  return pairs;
}

std::string Children(int count, const std::string& inside = "    Left = 1\r\n") {
  std::string form;
  for (int i = 0; i < count; ++i) form += "  object B" + std::to_string(i) + ": TButton\r\n" + inside + "  end\r\n";
  return form;
}

TEST(TextFormParts, GiveWhatOneReaderGives) {
  const std::string head = "object F: TForm\r\n  Caption = 'x'\r\n";
  const struct {
    const char* what;
    std::string form;
  } cases[] = {
      {"children of the form", head + Children(12) + "end\r\n"},
      {"a byte-order mark, LF line ends, a list and a collection", "\xEF\xBB\xBF" "object F: TForm\n" +
           Children(5, "    Items.Strings = (\n      'a'\n      'b')\n    Cols = <\n      item\n        W = 1\n      end>\n") +
           "end\n"},
      {"grandchildren at two blanks, where a guess finds no child of the form",
       head + "  object P: TPanel\r\n  object Q: TPanel\r\n  object R: TPanel\r\n  end\r\n  end\r\n  end\r\n" + Children(3) +
           "end\r\n"},
      {"a header in a string at the start of a line", head + Children(3, "    Hint = 'a' +\r\n  'object B: TB'\r\n") + "end\r\n"},
      {"a fault in a later part", head + Children(6) + "  object Z: TButton\r\n    Left = = 1\r\n  end\r\n" + Children(6) +
                                      "end\r\n"},
      {"a fault in the first part", "object F: TForm\r\n  Left = )\r\n" + Children(8) + "end\r\n"},
      {"the form's end before the last child", head + Children(4) + "end\r\n" + Children(4)},
      {"a child that never ends", head + Children(4) + "  object Z: TButton\r\n    Left = 1\r\n" + Children(4)},
      {"text that is no form", "objectx" + Children(4)},
  };
  for (const auto& c : cases) {
    const Read one = ReadForm(c.form, 1);
    for (const unsigned threads : {2u, 3u, 7u, 40u}) EXPECT_EQ(ReadForm(c.form, threads), one) << c.what << ", " << threads;
  }
}

// Whether the text is UTF-8 is looked at in parts too, cut wherever the steps fall: between the
// bytes of a character, or before a single string that is Windows-1252.
TEST(TextFormParts, FindTheCodePageOneReaderFinds) {
  const std::size_t usual = ParallelThreshold();
  SetParallelThreshold(0);
  const std::string head = "object F: TForm\r\n";
  const std::string wide = Children(9, "    Caption = '\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC'\r\n");
  const struct {
    const char* what;
    std::string form;
  } cases[] = {
      {"characters of two, three and four bytes", head + wide + "end\r\n"},
      {"a Windows-1252 byte in the last child", head + wide + "  object Z: TLabel\r\n    Caption = 'caf\xE9'\r\n  end\r\nend\r\n"},
      {"a character cut short at the end", head + wide + "end\r\n\xE2\x82"},
      // GBK that its charset names, a string longer than a literal holds cut between characters
      // (a pair every two bytes, after two ASCII bytes), and one that is UTF-8 by chance.
      {"a double-byte page that the form names",
       head + "  Font.Charset = GB2312_CHARSET\r\n" +
           Children(9, "    Caption = 'xy" + Zhong(200) + "'\r\n    Hint = '\xC4\xA3'\r\n") +
           "end\r\n"},
  };
  for (const auto& c : cases) {
    const Read one = ReadForm(c.form, 1);
    for (const unsigned threads : {2u, 3u, 7u, 40u}) EXPECT_EQ(ReadForm(c.form, threads), one) << c.what << ", " << threads;
  }
  EXPECT_NE(ReadForm(cases[0].form, 3).text.find("#233#8364#55357#56832"), std::string::npos);  // read as UTF-8
  // As UTF-8 but for the string that is not, read as Windows-1252.
  EXPECT_NE(ReadForm(cases[1].form, 3).text.find("#233#8364#55357#56832"), std::string::npos);
  EXPECT_NE(ReadForm(cases[1].form, 3).text.find("'caf'#233"), std::string::npos);
  // 255 bytes would end inside a character: the piece ends after 254.
  EXPECT_NE(ReadForm(cases[3].form, 3).text.find("'xy" + Zhong(126) + "' + '" + Zhong(74) + "'"), std::string::npos);
  SetParallelThreshold(usual);
}

TEST(TextFormParts, TheirLinesAreThoseOfTheJoinedText) {
  const std::vector<std::vector<std::string>> cases = {
      {"a\r\nb\r\n", "c\r\n", "d"},
      {"a\r", "\nb\r\n"},  // a CR LF across two parts is one line end
      {"a\n", "", "b\n"},
      {"x", "y\n"},  // a line across two parts is one line
      {"", ""},
      {"only\r\n"},
  };
  for (const auto& parts : cases) {
    std::string joined;
    for (const auto& part : parts) joined += part;
    LineList whole, apart;
    whole.AssignText(joined);
    apart.AssignTexts(parts, 4);
    EXPECT_EQ(apart.ToVector(), whole.ToVector()) << ::testing::PrintToString(parts);
    EXPECT_EQ(apart.CharacterCount(), whole.CharacterCount());
  }
}

}  // namespace
}  // namespace quarlin::testing
