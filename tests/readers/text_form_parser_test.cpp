// Text forms: read by our parser and written as the binary form of the same values would be.
#include "readers/text_form_parser.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "readers/code_pages.h"
#include "readers/form_file.h"
#include "form_test_support.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::StartsWith;

std::string Converted(std::string_view text, const char* codePage = nullptr) {
  TextFormOptions options;
  if (codePage != nullptr) options.codePage = FindCodePage(codePage);
  return ConvertFormFile(text, options);
}

// The text form parsed into a binary form file, and that converted.
std::string ViaBinary(std::string_view text, const char* codePage = nullptr) {
  TextFormOptions options;
  if (codePage != nullptr) options.codePage = FindCodePage(codePage);
  BinaryFormWriter writer;
  ParseTextForm(text, writer, options);
  return ConvertFormFile(writer.FormFile());
}

std::string Message(std::string_view text, const char* codePage = nullptr) {
  try {
    Converted(text, codePage);
  } catch (const EFormFileError& e) {
    return e.what();
  }
  return "(converted)";
}

struct ValueCase {
  std::string value;  // as the text form holds it
  Lines lines;        // the property's lines in the form text, at level 1
};

TEST(TextForm, ValuesComeOutAsTheirBinaryFormWould) {
  const ValueCase cases[] = {
      {"'It''s'", {"  P = 'It'#39's'"}},
      {"''''", {"  P = #39"}},
      {"''", {"  P = ''"}},
      {"'a' +\r\n    'b'#9 + #$41'c'", {"  P = 'ab'#9'Ac'"}},
      {"'Line'#13#10", {"  P = 'Line'#13#10"}},
      {"#$7e#126", {"  P = '~~'"}},
      {"'caf'#233", {"  P = 'caf'#233"}},
      {"'caf\xC3\xA9 \xF0\x9F\x98\x80'", {"  P = 'caf'#233' '#55357#56832"}},
      {"'x' + '" + std::string(300, 'y') + "'", {"  P = 'x" + std::string(254, 'y') + "' + '" + std::string(46, 'y') + "'"}},
      {"12", {"  P = 12"}},
      {"-0009", {"  P = -9"}},
      {"-9223372036854775808", {"  P = -9223372036854775808"}},
      {"$FFFFFFFF", {"  P = 4294967295"}},
      {"-$10", {"  P = -16"}},
      {"1.50", {"  P = 1.5"}},
      {"1.000000000000000000", {"  P = 1"}},
      {"3.", {"  P = 3"}},
      {"-2.5E-7", {"  P = -2.5E-7"}},
      {"1e400", {"  P = 1E400"}},
      {"1e-99999", {"  P = 0"}},
      {"0.1s", {"  P = 0.100000001490116"}},
      {"5S", {"  P = 5"}},
      {"12.3456789c", {"  P = 12.3457"}},
      {"45000.5d", {"  P = 45000.5"}},
      {"false", {"  P = False"}},
      {"TRUE", {"  P = True"}},
      {"Nil", {"  P = nil"}},
      {"NULL", {"  P = Null"}},
      // A list's item is no Variant's Null: in a binary list the 0 byte of Null would end it.
      {"(null Null)", {"  P = (", "    null", "    Null)"}},
      {"clRed", {"  P = clRed"}},
      {".Owner", {"  P = .Owner"}},
      {"Form2.Button1", {"  P = Form2.Button1"}},
      {"[ fsBold ,fsItalic ]", {"  P = [fsBold, fsItalic]"}},
      {"[]", {"  P = []"}},
      {"{}", {"  P = {}"}},
      {"{\r\n    0A1b\r\n    2C}", {"  P = {0A1B2C}"}},
      {"{" + std::string(66, 'F') + "}", {"  P = {", "    " + std::string(64, 'F'), "    FF}"}},
      {"( )", {"  P = ()"}},
      {"(\r\n    'a=b'\r\n    1 (#9) True)", {"  P = (", "    'a=b'", "    1", "    (", "      #9)", "    True)"}},
      {"<>", {"  P = <>"}},
      {"<  \r\n  >", {"  P = <>"}},
      {"<\r\n    item\r\n    end>", {"  P = <", "    item", "    end>"}},
      // Orders dropped, keywords in any case, blanks anywhere.
      {"<item [3] W = $10 end ITEM[0]\r\n end\r\n Item [ -1 ]End >",
       {"  P = <", "    item", "      W = 16", "    end", "    item", "    end", "    item", "    end>"}},
      {"<\r\n    item\r\n      Items.Strings = (\r\n        'a')\r\n      Data = {0A0B}\r\n      Sub = <\r\n"
       "        item\r\n        end>\r\n      Tags = <>\r\n    end>",
       {"  P = <", "    item", "      Items.Strings = (", "        'a')", "      Data = {0A0B}", "      Sub = <", "        item",
        "        end>", "      Tags = <>", "    end>"}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = "object Form1: TForm1\r\n  P = " + std::string(c.value) + "\r\nend\r\n";
    Lines expected = {"object Form1: TForm1"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("end");
    EXPECT_THAT(CrLfLines(Converted(text)), ElementsAreArray(expected));
    EXPECT_EQ(ViaBinary(text), Converted(text));
  }
}

// The form text is written into room made ahead of it, short pieces in whole words: names,
// strings and identifiers of every length, indentation deeper than that room's margin and a text
// long enough to need the room grown many times come out whole, and the same through the
// streams, which hand the text on in pieces.
TEST(TextForm, PiecesOfEveryLengthComeOutWhole) {
  std::string text = "object Form1: TForm1\r\n";
  Lines expected = {"object Form1: TForm1"};
  for (std::size_t length = 1; length <= 300; ++length) {
    // Names stay short enough for a binary form file's short strings.
    const std::string name = "P" + std::string(std::min<std::size_t>(length, 250) - 1, 'n') + std::to_string(length);
    const std::string characters(length, static_cast<char>('a' + length % 26));
    text += "  " + name + " = '" + characters + "'\r\n";
    expected.push_back("  " + name + " = '" + characters.substr(0, 255) + "'" +
                       (length > 255 ? " + '" + characters.substr(255) + "'" : ""));
    text += "  I" + name + " = " + name + "\r\n";
    expected.push_back("  I" + name + " = " + name);
    text += "  S" + name + " = [" + name + ", x]\r\n";
    expected.push_back("  S" + name + " = [" + name + ", x]");
  }
  // Lists in lists: each item on a line of its own, two blanks deeper per list.
  constexpr int kDepth = 40;
  text += "  L = " + std::string(kDepth, '(') + "'deep' 7" + std::string(kDepth, ')') + "\r\nend\r\n";
  std::string line = "  L = (";
  for (int level = 1; level < kDepth; ++level) {
    expected.push_back(line);
    line = std::string(static_cast<std::size_t>(level + 1) * 2, ' ') + "(";
  }
  expected.push_back(line);
  const std::string deepest(static_cast<std::size_t>(kDepth + 1) * 2, ' ');
  expected.push_back(deepest + "'deep'");
  expected.push_back(deepest + "7" + std::string(kDepth, ')'));
  expected.push_back("end");

  const std::string converted = Converted(text);
  EXPECT_THAT(CrLfLines(converted), ElementsAreArray(expected));
  const std::string viaBinary = ViaBinary(text);
  EXPECT_EQ(viaBinary, converted);

  // The same form many times over, as a binary form file of more than a few pieces of the
  // streams' text.
  std::string many = "object Form1: TForm1\r\n";
  for (int i = 0; i < 40; ++i)
    many += "  object C" + std::to_string(i) + ": TC\r\n" + text.substr(text.find("\r\n") + 2, text.rfind("end\r\n") - text.find("\r\n") - 2) + "  end\r\n";
  many += "end\r\n";
  BinaryFormWriter binary;
  ParseTextForm(many, binary);
  std::istringstream in(binary.FormFile());
  std::ostringstream out;
  FormFileToText(in, out);
  EXPECT_GT(out.str().size(), std::size_t{1} << 20);
  EXPECT_EQ(out.str(), Converted(many));
}

TEST(TextForm, HeadersAndLayoutAsTheIDEsWriteThem) {
  const std::string text =
      "\xEF\xBB\xBF"
      "inherited Form1: TForm1\n"
      "\tLeft=8\n"
      "  INLINE Frame1: TFrame1 [2]\r"
      "  END\r"
      "  Inherited TBevel[1] end\n"
      "  object TPanel\r\n"
      "    object Button1 : TButton end\r\n"
      "  end\r\n"
      "End\r\n"
      "whatever comes after the form";
  EXPECT_THAT(CrLfLines(Converted(text)), ElementsAreArray(Lines{
                                              "inherited Form1: TForm1",
                                              "  Left = 8",
                                              "  inline Frame1: TFrame1",
                                              "  end",
                                              "  inherited TBevel",
                                              "  end",
                                              "  object TPanel",
                                              "    object Button1: TButton",
                                              "    end",
                                              "  end",
                                              "end",
                                          }));
}

TEST(TextForm, LegacyCodePages) {
  struct Case {
    const char* codePage;
    const char* value;
    const char* expected;
  } cases[] = {
      // Every character has a byte in the page: an 8-bit string, its bytes as they are.
      {"windows-1252", "'caf\xE9 \x80'", "'caf\xE9 \x80'"},
      {"windows-1252", "'caf'#233", "'caf\xE9'"},
      {"windows-1251", "'\xDF'", "'\xDF'"},
      {"cp1251", "#1071", "'\xDF'"},
      // A double-byte page's characters, their two bytes as they are (the trail byte may be
      // ASCII: 0x5C is a backslash, 0x7D a brace), and ones that #codes give.
      {"windows-936", "'\xD6\xD0\xCE\xC4'", "'\xD6\xD0\xCE\xC4'"},
      {"gbk", "#20013'\x81\x7D'", "'\xD6\xD0\x81\x7D'"},
      {"windows-932", "'\x83\x5C\xB1'", "'\x83\x5C\xB1'"},
      {"windows-949", "'\xC7\xD1'#44544", "'\xC7\xD1\xB1\xDB'"},
      {"big5", "'\xA4\xA4'#$6587", "'\xA4\xA4\xA4\xE5'"},
      // A character beyond the page: a wide string.
      {"windows-1252", "'\xE9'#1071", "#233#1071"},
      {"windows-1251", "#233", "#233"},
      // UTF-8, named.
      {"utf-8", "'\xC3\xA9'", "#233"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.value);
    const std::string text = "object Form1: TForm1\r\n  P = " + std::string(c.value) + "\r\nend\r\n";
    EXPECT_EQ(Converted(text, c.codePage), "object Form1: TForm1\r\n  P = " + std::string(c.expected) + "\r\nend\r\n");
    EXPECT_EQ(ViaBinary(text, c.codePage), Converted(text, c.codePage));
  }
  // Names in a legacy page come out in UTF-8, as a Unicode IDE stores them.
  EXPECT_EQ(Converted("object \xCA\xED\xEE\xEF\xEA\xE0: TButton\r\nend\r\n", "windows-1251"),
            "object \xD0\x9A\xD0\xBD\xD0\xBE\xD0\xBF\xD0\xBA\xD0\xB0: TButton\r\nend\r\n");
  // A page named is used whatever the text holds, and a byte it has no character for fails.
  EXPECT_EQ(Message("object F: TF\r\n  P = '\xAA'\r\nend\r\n", "windows-1253"),
            "line 2, column 8: byte 170 has no character in windows-1253");
  // A lead byte needs its trail byte; a pair the page has no character for fails as a byte does.
  EXPECT_EQ(Message("object F: TF\r\n  P = 'ab\x81'\r\nend\r\n", "windows-936"),
            "line 2, column 10: byte 129 is a lead byte of windows-936 without its trail byte");
  EXPECT_EQ(Message("object F: TF\r\n  P = '\x81\x7F'\r\nend\r\n", "windows-936"),
            "line 2, column 8: bytes 129 127 have no character in windows-936");
  // Windows-1252 has a character for every byte: the five the published table leaves out are the
  // control characters of their codes.
  EXPECT_EQ(Converted("object F: TF\r\n  P = '\x81\x8D\x8F\x90\x9D'\r\nend\r\n", "windows-1252"),
            "object F: TF\r\n  P = '\x81\x8D\x8F\x90\x9D'\r\nend\r\n");
}

// With no code page named, the text decides: UTF-8 when all of it is; else the page its
// Font.Charset values name, or Windows-1252, which the notes tell. A text that is UTF-8 but for
// some strings is read as UTF-8, those strings in the other page. A legacy page's 8-bit strings
// keep their bytes; its names come out in UTF-8.
TEST(TextForm, ACodePageIsChosenWhenNoneIsNamed) {
  struct Case {
    const char* what;
    std::string text;
    std::string header;  // line 0 of the form text
    std::string value;   // of P in the form text
    const char* page;    // in which its 8-bit strings are
    std::string note;
  } cases[] = {
      {"ASCII", "object F: TF\r\n  P = 'cafe'\r\nend\r\n", "object F: TF", "'cafe'", "utf-8", ""},
      {"UTF-8", "object F: TF\r\n  P = 'caf\xC3\xA9'\r\nend\r\n", "object F: TF", "'caf'#233", "utf-8", ""},
      {"UTF-8 with a BOM", "\xEF\xBB\xBFobject F: TF\r\n  P = 'caf\xC3\xA9'\r\nend\r\n", "object F: TF", "'caf'#233",
       "utf-8", ""},
      {"Windows-1252", "object F: TF\r\n  P = 'caf\xE9 \x80'\r\nend\r\n", "object F: TF", "'caf\xE9 \x80'",
       "windows-1252", "the form text is not UTF-8; it was read as Windows-1252"},
      {"Windows-1251 that says nothing of itself", "object \xC9: TF\r\n  P = '\xCF\xF0\xE8'\r\nend\r\n",
       "object \xC3\x89: TF", "'\xCF\xF0\xE8'", "windows-1252",
       "the form text is not UTF-8; it was read as Windows-1252"},
      {"Windows-1251 with its charset",
       "object \xC9: TF\r\n  P = '\xCF\xF0\xE8'\r\n  Font.Charset = RUSSIAN_CHARSET\r\nend\r\n",
       "object \xD0\x99: TF", "'\xCF\xF0\xE8'", "windows-1251",
       "the form text is not UTF-8; it was read as Windows-1251, from Font.Charset = RUSSIAN_CHARSET on line 3"},
      // By number, as Lazarus spells it, in a child; the Western charsets of other components
      // name nothing more.
      {"GBK with its charset by number",
       "object F: TF\n  P = '\xD6\xD0\x81\x7D'\n  Font.CharSet = ANSI_CHARSET\n  object B: TB\n"
       "    TitleFont.CharSet = 134\n  end\nend\n",
       "object F: TF", "'\xD6\xD0\x81\x7D'", "windows-936",
       "the form text is not UTF-8; it was read as Windows-936, from TitleFont.CharSet = 134 on line 5"},
      {"a charset whose page cannot read the text",
       "object F: TF\r\n  P = '\xAA'\r\n  Font.Charset = GREEK_CHARSET\r\nend\r\n", "object F: TF", "'\xAA'",
       "windows-1252",
       "the form text is not UTF-8; it was read as Windows-1252: Windows-1253, which Font.Charset = GREEK_CHARSET on "
       "line 3 names, has no character for a byte on line 2"},
      // Two bytes of a double-byte page are often UTF-8 by chance: what is mostly not is not.
      {"GBK with a string that is UTF-8 by chance",
       "object F: TF\r\n  P = '\xC4\xA3'\r\n  Q = '\xD6\xD0\xCE\xC4\xB4\xB0\xBF\xDA'\r\n  Font.Charset = GB2312_CHARSET\r\n"
       "end\r\n",
       "object F: TF", "'\xC4\xA3'", "windows-936",
       "the form text is not UTF-8; it was read as Windows-936, from Font.Charset = GB2312_CHARSET on line 4"},
      {"UTF-8 but for one string", "object F: TF\r\n  P = 'caf\xC3\xA9'\r\n  Q = 'caf\xE9'\r\nend\r\n",
       "object F: TF", "'caf'#233", "utf-8",
       "the form text is UTF-8 but for the string on line 3, which was read as Windows-1252"},
      {"a BOM before a text that is not UTF-8", "\xEF\xBB\xBFobject F: TF\r\n  P = '\xE9\x81'\r\nend\r\n",
       "object F: TF", "'\xE9\x81'", "windows-1252", "the form text is not UTF-8; it was read as Windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormFileNotes notes;
    const std::string text = ConvertFormFile(c.text, {}, &notes);
    EXPECT_EQ(CrLfLines(text).at(0), c.header);
    EXPECT_EQ(CrLfLines(text).at(1), "  P = " + c.value);
    EXPECT_EQ(notes.reading.page, FindCodePage(c.page));
    EXPECT_EQ(NotesText(notes), c.note);
    EXPECT_EQ(ViaBinary(c.text), text);
  }
  // A page named is nothing the user needs to hear about; UTF-8 named reads a text that is UTF-8
  // but for some strings as such, and says so.
  FormFileNotes notes;
  ConvertFormFile("object F: TF\r\n  P = '\xE9'\r\nend\r\n", {FindCodePage("cp1252")}, &notes);
  EXPECT_EQ(NotesText(notes), "");
  const std::string mixed = "object F: TF\n  P = '\xC3\xA9'\n  Q = '\xE9'\n  R = '\xE9'#1071\nend\n";
  EXPECT_EQ(ConvertFormFile(mixed, {FindCodePage("utf-8")}, &notes), ConvertFormFile(mixed));
  EXPECT_EQ(CrLfLines(ConvertFormFile(mixed)), (Lines{"object F: TF", "  P = #233", "  Q = #233", "  R = #233#1071", "end"}));
  EXPECT_EQ(NotesText(notes), "the form text is UTF-8 but for the strings on lines 3 and 4, which were read as Windows-1252");
  EXPECT_EQ(Converted("object \xCA\xED: TB\r\nend\r\n"), "object \xC3\x8A\xC3\xAD: TB\r\nend\r\n");
}

TEST(TextForm, WhatIsNotAFormFailsWithLineAndColumn) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"object F: TF\r\n  Left 8\r\nend", "line 2, column 8: expected \"=\" after the property name Left"},
      {"object F: TF\r\n  Caption = 'open\r\nend", "line 2, column 13: the string is not closed on its line"},
      {"object F: TF\r\n  P = 'a' +\r\nend", "line 3, column 1: expected a string after \"+\""},
      {"object F: TF\r\n  P = #\r\nend", "line 2, column 7: expected a character code after \"#\""},
      {"object F: TF\r\n  P = #65536\r\nend", "line 2, column 7: a character code above 65535"},
      {"object F: TF\r\n  P = 9223372036854775808\r\nend", "line 2, column 7: the integer is out of the range of 64 bits"},
      {"object F: TF\r\n  P = $10000000000000000\r\nend", "line 2, column 7: the number is out of the range of 64 bits"},
      {"object F: TF\r\n  P = 1e5000\r\nend", "line 2, column 7: the number is out of the range of an extended value"},
      {"object F: TF\r\n  P = 1e39s\r\nend", "line 2, column 7: the number is out of the range of a single-precision value"},
      {"object F: TF\r\n  P = 1e16c\r\nend", "line 2, column 7: the number is out of the range of a currency value"},
      {"object F: TF\r\n  P = 12px\r\nend", "line 2, column 7: a number runs into \"p\""},
      {"object F: TF\r\n  P = 1." + std::string(1000, '1') + "\r\nend", "line 2, column 7: a number of more than 1000 digits"},
      {"object F: TF\r\n  P = {0A1}\r\nend", "line 2, column 11: the binary data of property P has a hex digit without its pair"},
      {"object F: TF\r\n  P = {G0}\r\nend", "line 2, column 8: expected a hex digit or \"}\" in the binary data of property P"},
      {"object F: TF\r\n  P = [a b]\r\nend", "line 2, column 10: expected \",\" or \"]\" in the set of property P"},
      {"object F: TF\r\n  P = [a,]\r\nend", "line 2, column 10: expected a set member, not \"]\""},
      {"object F: TF\r\n  P = (<>)\r\nend", "line 2, column 8: a collection (\"<\" ... \">\") stands inside the list of property P"},
      {"object F: TF\r\n  P = <\r\n    Width = 1\r\n  >\r\nend", "line 3, column 5: expected item or \">\" in the collection of property P"},
      {"object F: TF\r\n  P = <\r\n    item\r\n      object B: TB\r\n", "line 4, column 7: an object inside an item of a collection"},
      {"object F: TF\r\n  P = <\r\n    item\r\n    >", "line 4, column 5: expected a property or end, not \">\""},
      {"object F: TF\r\n  P = <\r\n    item [x]", "line 3, column 11: expected the item's order, a number, after \"[\""},
      {"object F: TF\r\n  P = <\r\n    item\r\n      W = 1\r\n", "line 5, column 1: the text ends inside an item of a collection"},
      {"object F: TF\r\n  P = <item end", "line 2, column 16: the text ends inside the collection of property P"},
      {"object F: TF\r\n  P = @x\r\nend", "line 2, column 7: expected a value of property P, not \"@\""},
      {"object F: TF\r\n  P =", "line 2, column 6: the text ends where the value of property P should be"},
      {"object F: TF\r\n  P = (1 2", "line 2, column 11: the text ends inside the list of property P"},
      {"object F: TF\r\n  Left = 1\r\n", "line 3, column 1: the text ends before the end of the object"},
      {"object F: TF\r\n  object B: TB\r\n  end\r\n  Left = 1\r\nend",
       "line 4, column 3: property Left stands after a child object; an object's properties come first"},
      {"object F: TF\r\n  1 = 2\r\nend", "line 2, column 3: expected a property, an object or end, not \"1\""},
      {"object F: 5\r\nend", "line 1, column 11: expected the object's class after \":\", not \"5\""},
      {"object F: TF [x]\r\nend", "line 1, column 15: expected the child position, a number, after \"[\""},
      {"\xEF\xBB\xBF  objects F: TF", "offset 0: not a form file"},
  };
  for (const Case& c : cases) EXPECT_THAT(Message(c.text), StartsWith(c.message)) << c.text.substr(0, 60);
}

TEST(TextForm, DeepNestingFailsInsteadOfOverflowingTheStack) {
  std::string objects = "object F: TF\n";
  for (int i = 0; i < 100000; ++i) objects += "object TP\n";
  EXPECT_THAT(Message(objects), ::testing::HasSubstr("line 257, column 1: objects, lists and collections nest deeper than 256 levels"));
  EXPECT_THAT(Message("object F: TF\n  P = " + std::string(100000, '(')),
              ::testing::HasSubstr("objects, lists and collections nest deeper than 256 levels"));
  std::string collections = "object F: TF\n";
  for (int i = 0; i < 100000; ++i) collections += "P = <item\n";
  EXPECT_THAT(Message(collections), ::testing::HasSubstr("objects, lists and collections nest deeper than 256 levels"));
}

}  // namespace
}  // namespace quarlin::testing
