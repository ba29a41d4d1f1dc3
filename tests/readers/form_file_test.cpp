// The binary form file converter: the form text it writes, and how it fails.
#include "readers/form_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "form_test_support.h"
#include "readers/code_pages.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The main window of the original program, as its form file holds it.
std::string MainWindowFormFile() {
  // Object opens an object inside the innermost one still open and End closes the innermost, so
  // the position of each End below decides the tree. A property belongs to whichever object is
  // open when it is added.
  FormBuilder f;
  f.Object("TfmMain", "fmMain")
      .Int("Left", 170).Int("Top", 108).Int("Width", 535).Int("Height", 419)
      .Ident("ActiveControl", "listDFM").Str("Caption", "Delphi Quarlin V1.0")
      .Ident("Font.Color", "clBlack").Int("Font.Height", -13).Str("Font.Name", "MS Sans Serif")
      .Set("Font.Style", {}).Ident("Menu", "MainMenu1").Int("PixelsPerInch", 96)
      .Ident("Position", "poDefault").Ident("WindowState", "wsMaximized")
      .Ident("OnCreate", "FormCreate").Ident("OnResize", "FormResize").Int("TextHeight", 16);
  f.Object("TPanel", "Panel1")
      .Int("Left", 0).Int("Top", 0).Int("Width", 527).Int("Height", 18)
      .Ident("Align", "alTop").Ident("BevelOuter", "bvLowered").Bool("ParentFont", false).Int("TabOrder", 2);
  // Panel1 is still open here, so the label becomes its child, and the End of this statement
  // closes the label alone.
  f.Object("TLabel", "labDFM").Int("Left", 116).Int("Top", 3).Int("Width", 39).Int("Height", 13)
      .Str("Caption", "DFM file").End();
  // Closes Panel1. Without it the dialog and the menu below would become children of the panel,
  // one level deeper than kMainWindowText has them.
  f.End();
  f.Object("TOpenDialog", "OpenDialog1")
      .Str("DefaultExt", "DFM").Str("Filter", "Delphi Form File|*.DFM").Str("Title", "Open Form File")
      .Int("Left", 40).Int("Top", 24).End();
  f.Object("TMainMenu", "MainMenu1").Int("Left", 8).Int("Top", 24);
  f.Object("TMenuItem", "File1").Str("Caption", "&File");
  f.Object("TMenuItem", "Open1").Str("Caption", "&Open DFM file").Ident("OnClick", "MenuClick").End();
  // Open1 was closed in its own statement, so these three close File1, MainMenu1 and fmMain, in
  // that order.
  f.End().End().End();
  // The resource name goes into the resource header and does not show in the converted text. Its
  // length moves the offset of everything behind it: the header takes 3 bytes, the name, a zero
  // byte, 2 and 4 bytes, so 17 bytes for this name against 16 for TFORM1.
  return f.FormFile("TFMMAIN");
}

// The lines without their line breaks, two blanks of indentation per level. Two tests compare
// against them, one line by line and one joined with CR LF, so a change to MainWindowFormFile has
// to be made here as well.
const Lines kMainWindowText = {
    "object fmMain: TfmMain",
    "  Left = 170",
    "  Top = 108",
    "  Width = 535",
    "  Height = 419",
    "  ActiveControl = listDFM",
    "  Caption = 'Delphi Quarlin V1.0'",
    "  Font.Color = clBlack",
    "  Font.Height = -13",
    "  Font.Name = 'MS Sans Serif'",
    "  Font.Style = []",
    "  Menu = MainMenu1",
    "  PixelsPerInch = 96",
    "  Position = poDefault",
    "  WindowState = wsMaximized",
    "  OnCreate = FormCreate",
    "  OnResize = FormResize",
    "  TextHeight = 16",
    "  object Panel1: TPanel",
    "    Left = 0",
    "    Top = 0",
    "    Width = 527",
    "    Height = 18",
    "    Align = alTop",
    "    BevelOuter = bvLowered",
    "    ParentFont = False",
    "    TabOrder = 2",
    "    object labDFM: TLabel",
    "      Left = 116",
    "      Top = 3",
    "      Width = 39",
    "      Height = 13",
    "      Caption = 'DFM file'",
    "    end",
    "  end",
    "  object OpenDialog1: TOpenDialog",
    "    DefaultExt = 'DFM'",
    "    Filter = 'Delphi Form File|*.DFM'",
    "    Title = 'Open Form File'",
    "    Left = 40",
    "    Top = 24",
    "  end",
    "  object MainMenu1: TMainMenu",
    "    Left = 8",
    "    Top = 24",
    "    object File1: TMenuItem",
    "      Caption = '&File'",
    "      object Open1: TMenuItem",
    "        Caption = '&Open DFM file'",
    "        OnClick = MenuClick",
    "      end",
    "    end",
    "  end",
    "end",
};

TEST(FormFileToText, MainWindowSampleConvertsToItsLines) {
  EXPECT_THAT(ConvertedLines(MainWindowFormFile()), ElementsAreArray(kMainWindowText));
}

TEST(FormFileToText, ListAndBinarySampleInsideAnObject) {
  // The list shows the string rules at once: an apostrophe becomes the code #39 between two quoted
  // pieces, a tab alone is written as #9 without quotes, and the closing parenthesis follows the
  // last item on its line. Three bytes of binary data are short enough to stay on the property's
  // line.
  FormBuilder f;
  f.Object("TForm1", "Form1").Object("TListBox", "ListBox1")
      .Property("Items.Strings", StringList({"Red", "It's green", "\t"}))
      .Property("Glyph.Data", Binary("\x0A\x1B\x2C"))
      .End().End();
  EXPECT_THAT(ConvertedLines(f.FormFile()), ElementsAreArray(Lines{
                                                "object Form1: TForm1",
                                                "  object ListBox1: TListBox",
                                                "    Items.Strings = (",
                                                "      'Red'",
                                                "      'It'#39's green'",
                                                "      #9)",
                                                "    Glyph.Data = {0A1B2C}",
                                                "  end",
                                                "end",
                                            }));
}

// An extended value from its mantissa and its sign-and-exponent word.
FormBuilder::Value Extended(std::uint64_t mantissa, unsigned signAndExponent) {
  // The lambda runs after Extended has returned, so it has to capture its arguments by value;
  // references would dangle.
  return [=](FormSink& s) {
    unsigned char bytes[10];
    // Least significant byte first, the mantissa in bytes 0 to 7 and the sign and exponent in
    // bytes 8 and 9. The mantissa's top bit is the integer bit: 0xD400000000000000 is 1.65625, and
    // 0xC002 is the sign bit with the exponent 0x4002 - 0x3FFF = 3, so the value is -(1.65625 * 8)
    // = -13.25.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    bytes[8] = static_cast<unsigned char>(signAndExponent);
    bytes[9] = static_cast<unsigned char>(signAndExponent >> 8);
    s.ExtendedValue(bytes);
  };
}

// The hex digits expected for Data(bytes). Both functions compute byte i as (i * 37 + 5) & 0xFF,
// beginning 05, 2A, 4F, and have to change together. Since a byte gives two digits,
// Hex(33).substr(64) is the 33rd byte alone, "A5", which is what spills onto a second line of 32
// bytes each.
std::string Hex(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    // Two digits and the terminating zero. The mask in the call below keeps the number within two
    // digits.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>((i * 37 + 5) & 0xFF));
    text += pair;
  }
  return text;
}
std::string Data(std::size_t bytes) {
  std::string data;
  for (std::size_t i = 0; i < bytes; ++i) data += static_cast<char>((i * 37 + 5) & 0xFF);
  return data;
}

// Low byte first, the order WideStringValue takes: U+00E9 becomes E9 00. A character beyond U+FFFF
// is already two units in the argument, so it gives four bytes.
std::string Utf16(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

// One row of the value table: the value is put into a form as its property P, and the form's text
// is compared with the lines. The name only identifies the row when it fails.
struct ValueCase {
  const char* name;
  // A callable that sends the events of exactly one value to the sink it is given. A list or a set
  // is one value too, so its Begin and End calls have to balance within the callable.
  FormBuilder::Value value;
  Lines lines;  // the property's lines, at level 1
};

// Every value kind and the edges of its text.
const std::vector<ValueCase>& ValueCases() {
  // Numbers keep 15 significant digits and ties go away from zero: 999999999999999 stays plain,
  // 1E15 takes an exponent, as does 1E-5 but not 0.0001. Currency counts ten-thousandths, so
  // 123400 is 12.34. A quoted literal holds at most 255 characters: 254 x, CR, LF and 300 y become
  // pieces of 254 + 1, 1 + 254 and 46 characters. A surrogate pair is not split, so after 254 w it
  // moves whole to the next piece, as 254 + 2 would exceed 255.
  static const std::vector<ValueCase> cases = {
      {"int8", [](FormSink& s) { s.IntegerValue(-128); }, {"  P = -128"}},
      {"int8 zero", [](FormSink& s) { s.IntegerValue(0); }, {"  P = 0"}},
      {"int16", [](FormSink& s) { s.IntegerValue(-32768); }, {"  P = -32768"}},
      {"int16 positive", [](FormSink& s) { s.IntegerValue(32767); }, {"  P = 32767"}},
      {"int32", [](FormSink& s) { s.IntegerValue(INT32_MIN); }, {"  P = -2147483648"}},
      {"int32 positive", [](FormSink& s) { s.IntegerValue(16777215); }, {"  P = 16777215"}},
      {"int64", [](FormSink& s) { s.IntegerValue(INT64_MIN); }, {"  P = -9223372036854775808"}},
      {"int64 positive", [](FormSink& s) { s.IntegerValue(INT64_MAX); }, {"  P = 9223372036854775807"}},
      {"extended half", Extended(0x8000000000000000, 0x3FFE), {"  P = 0.5"}},
      {"extended whole", Extended(0x8000000000000000, 0x3FFF), {"  P = 1"}},
      {"extended negative", Extended(0xD400000000000000, 0xC002), {"  P = -13.25"}},
      {"extended tenth", Extended(0xCCCCCCCCCCCCCCCD, 0x3FFB), {"  P = 0.1"}},
      {"extended third", Extended(0xAAAAAAAAAAAAAAAB, 0x3FFD), {"  P = 0.333333333333333"}},
      {"extended rounds up", Extended(0xAAAAAAAAAAAAAAAB, 0x3FFE), {"  P = 0.666666666666667"}},
      {"15 digits plain", Extended(0xE35FA9319FFFC000, 0x4030), {"  P = 999999999999999"}},
      {"1E15 with exponent", Extended(0xE35FA931A0000000, 0x4030), {"  P = 1E15"}},
      {"tie rounds away", Extended(0x8C5AA7915757E000, 0x4031), {"  P = 1.23456789012346E15"}},
      {"1E-4 plain", Extended(0xD1B71758E219652C, 0x3FF1), {"  P = 0.0001"}},
      {"1E-5 with exponent", Extended(0xA7C5AC471B478423, 0x3FEE), {"  P = 1E-5"}},
      {"large", Extended(0x8F596B3002C1A5E2, 0x43E4), {"  P = 1.5E300"}},
      {"largest extended", Extended(0xFFFFFFFFFFFFFFFF, 0x7FFE), {"  P = 1.18973149535723E4932"}},
      {"smallest denormal", Extended(1, 0), {"  P = 3.64519953188247E-4951"}},
      {"zero", Extended(0, 0), {"  P = 0"}},
      {"negative zero", Extended(0, 0x8000), {"  P = 0"}},
      {"single", [](FormSink& s) { s.SingleValue(0x3DCCCCCD); }, {"  P = 0.100000001490116"}},
      {"double", [](FormSink& s) { s.DoubleValue(0x3FB999999999999A); }, {"  P = 0.1"}},
      {"double denormal", [](FormSink& s) { s.DoubleValue(0x12688B70E62B); }, {"  P = 9.99999999999997E-311"}},
      {"date", [](FormSink& s) { s.DateValue(0x40E5F91000000000); }, {"  P = 45000.5"}},
      {"currency", [](FormSink& s) { s.CurrencyValue(123400); }, {"  P = 12.34"}},
      {"currency lowest", [](FormSink& s) { s.CurrencyValue(INT64_MIN); }, {"  P = -922337203685478"}},
      {"empty string", [](FormSink& s) { s.StringValue(""); }, {"  P = ''"}},
      {"apostrophe", [](FormSink& s) { s.StringValue("It's"); }, {"  P = 'It'#39's'"}},
      {"only apostrophes", [](FormSink& s) { s.StringValue("''"); }, {"  P = #39#39"}},
      {"tab alone", [](FormSink& s) { s.StringValue("\t"); }, {"  P = #9"}},
      {"line break", [](FormSink& s) { s.StringValue("Line\r\n"); }, {"  P = 'Line'#13#10"}},
      {"code zero", [](FormSink& s) { s.StringValue(std::string("a\0b", 3)); }, {"  P = 'a'#0'b'"}},
      {"8-bit above 127", [](FormSink& s) { s.StringValue("caf\xE9 \x80"); }, {"  P = 'caf\xE9 \x80'"}},
      {"long string", [](FormSink& s) { s.StringValue(std::string(256, 'x')); },
       {"  P = '" + std::string(255, 'x') + "' + 'x'"}},
      {"long string pieces cut in codes",
       [](FormSink& s) { s.StringValue(std::string(254, 'x') + "\r\n" + std::string(300, 'y')); },
       {"  P = '" + std::string(254, 'x') + "'#13 + #10'" + std::string(254, 'y') + "' + '" + std::string(46, 'y') + "'"}},
      {"wide", [](FormSink& s) { s.WideStringValue(Utf16(u"caf\u00E9'\t~\u007F\u0100")); },
       {"  P = 'caf'#233#39#9'~\x7F'#256"}},
      {"wide surrogate pair", [](FormSink& s) { s.WideStringValue(Utf16(u"a\U0001F600")); }, {"  P = 'a'#55357#56832"}},
      {"wide empty", [](FormSink& s) { s.WideStringValue(""); }, {"  P = ''"}},
      {"wide long, pair kept whole",
       [](FormSink& s) { s.WideStringValue(Utf16(std::u16string(254, u'w') + u"\U0001F600z")); },
       {"  P = '" + std::string(254, 'w') + "' + #55357#56832'z'"}},
      {"utf-8", [](FormSink& s) { s.Utf8StringValue("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"); },
       {"  P = 'Gr'#252#223'e '#55357#56832"}},
      {"utf-8 malformed", [](FormSink& s) { s.Utf8StringValue("a\xC3(\xE9"); }, {"  P = 'a'#65533'('#65533"}},
      {"identifier", [](FormSink& s) { s.IdentifierValue("alTop"); }, {"  P = alTop"}},
      {"owner reference", [](FormSink& s) { s.IdentifierValue(".Owner"); }, {"  P = .Owner"}},
      {"false", [](FormSink& s) { s.BooleanValue(false); }, {"  P = False"}},
      {"true", [](FormSink& s) { s.BooleanValue(true); }, {"  P = True"}},
      {"nil", [](FormSink& s) { s.NilValue(); }, {"  P = nil"}},
      {"null, value kind 0", [](FormSink& s) { s.NullValue(); }, {"  P = Null"}},
      {"empty set",
       [](FormSink& s) {
         s.BeginSet();
         s.EndSet();
       },
       {"  P = []"}},
      {"set",
       [](FormSink& s) {
         // Set members are bare names without a kind byte of their own, which is why they have
         // their own event instead of IdentifierValue. In the stream a zero byte, read as the
         // length of an empty name, ends them.
         s.BeginSet();
         s.SetMember("akLeft");
         s.SetMember("akTop");
         s.EndSet();
       },
       {"  P = [akLeft, akTop]"}},
      {"empty list",
       [](FormSink& s) {
         s.BeginList();
         s.EndList();
       },
       {"  P = ()"}},
      {"one-item list", StringList({"a=b"}), {"  P = (", "    'a=b')"}},
      {"list of mixed values, nested",
       [](FormSink& s) {
         // Each nested list indents its items by one more level, and closing parentheses pile up
         // behind the last item: "())" is the empty innermost list followed by the end of the list
         // around it. The 33 bytes of binary data show that its lines follow the depth of the list
         // as well.
         s.BeginList();
         s.IntegerValue(1);
         s.BeginList();
         s.StringValue("x");
         s.BeginList();
         s.EndList();
         s.EndList();
         s.BinaryValue(Data(33));
         s.IdentifierValue("clRed");
         s.EndList();
       },
       {"  P = (", "    1", "    (", "      'x'", "      ())", "    {", "      " + Hex(32), "      " + Hex(33).substr(64) + "}",
        "    clRed)"}},
      {"binary of 0 bytes", Binary(""), {"  P = {}"}},
      {"binary of 31 bytes", Binary(Data(31)), {"  P = {" + Hex(31) + "}"}},
      {"binary of 32 bytes", Binary(Data(32)), {"  P = {", "    " + Hex(32) + "}"}},
      {"binary of 33 bytes", Binary(Data(33)), {"  P = {", "    " + Hex(32), "    " + Hex(33).substr(64) + "}"}},
      {"binary of 64 bytes", Binary(Data(64)), {"  P = {", "    " + Hex(32), "    " + Hex(64).substr(64) + "}"}},
  };
  // The static vector lives until the program ends, so the reference stays valid for the caller.
  return cases;
}

TEST(FormFileToText, EveryValueKindIsWrittenByItsRule) {
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    FormBuilder f;
    // P is the only property and Form1 the root, which is why the expected lines of a case are
    // indented by two blanks.
    f.Object("TForm1", "Form1").Property("P", c.value).End();
    Lines expected = {"object Form1: TForm1"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("end");
    EXPECT_THAT(ConvertedLines(f.FormFile()), ElementsAreArray(expected));
  }
}

TEST(FormFileToText, HeaderLines) {
  // With 70 characters each, both the name and the class go beyond the 63 that a header line
  // keeps.
  const std::string longName(70, 'N');
  const std::string longClass = "T" + std::string(69, 'C');
  // The prefix "Unit1." and 56 letters make 62 characters, so the dot is the 63rd. A cut after 63
  // would leave a name ending in a dot, so the expected line keeps only 62.
  const std::string dottedClass = "Unit1." + std::string(56, 'T') + ".TLong";  // its 63rd character a dot
  // A string of one zero byte. Adding the literal "\0" instead would add nothing, as a C string
  // ends at its first zero.
  const std::string end(1, '\0');
  // Written by hand because BinaryFormWriter has no event for a child position. The low half of a
  // flag byte adds up 1 for inherited, 2 for a position that follows and 4 for inline: F3 is 1 + 2
  // with the int16 value 16 behind it, F7 is 1 + 2 + 4 with the int8 value 1, F6 is 2 + 4 with the
  // int32 value 70000. Each child ends with two zero bytes, for its properties and its children;
  // the last zero ends the root's children.
  const std::string stream = "TPF0" + Short(longClass) + Short(longName) + end +  // no properties
                             Short("TPanel") + Short("") + end + end +
                             Short(dottedClass) + Short("") + end + end +
                             // Inherited, with its position among the inherited children.
                             std::string("\xF3\x03\x10\x00", 4) + Short("TButton") + Short("Button1") + end + end +
                             // Inline, with no position.
                             "\xF4" + Short("TFrame1") + Short("Frame1") + end + end +
                             // A frame the ancestor already held: inherited and inline.
                             "\xF7\x02\x01" + Short("TFrame2") + Short("Frame2") + end + end +
                             // A position alone, nameless and inherited, a position of four bytes.
                             std::string("\xF2\x02\x00", 3) + Short("TLabel") + Short("Label1") + end + end +
                             "\xF1" + Short("TBevel") + Short("") + end + end +
                             "\xF6\x04" + Le(70000, 4) + Short("TFrame3") + Short("Frame3") + end + end + end;
  // An empty name leaves out the colon as well, giving "object TPanel". Inherited wins over inline
  // when both flags are set, as for Frame2. Positions leave no trace in the text, so Label1, which
  // has only a position, is a plain object.
  EXPECT_THAT(ConvertedLines(WithHeader(stream)), ElementsAreArray(Lines{
                                                      "object " + longName.substr(0, 63) + ": " + longClass.substr(0, 63),
                                                      "  object TPanel",
                                                      "  end",
                                                      // Not cut right after a dot: still a name.
                                                      "  object " + dottedClass.substr(0, 62),
                                                      "  end",
                                                      "  inherited Button1: TButton",
                                                      "  end",
                                                      "  inline Frame1: TFrame1",
                                                      "  end",
                                                      "  inherited Frame2: TFrame2",
                                                      "  end",
                                                      "  object Label1: TLabel",
                                                      "  end",
                                                      "  inherited TBevel",
                                                      "  end",
                                                      "  inline Frame3: TFrame3",
                                                      "  end",
                                                      "end",
                                                  }));
}

struct CollectionCase {
  const char* name;
  FormBuilder::Value value;
  Lines lines;  // the property's lines, at level 1
};

// Collections as the IDEs write them, between an object's other properties and its children.
// Read back as a text form, each form text gives the same bytes again.
TEST(FormFileToText, CollectionsInTheShapeTheIDEsWrite) {
  // The outer braces hold the items and the inner ones an item's pairs of name and value.
  // Collection({}) therefore has no items and gives "<>", while Collection({{}}) has one item
  // without properties and gives an "item" and an "end>" line.
  const CollectionCase cases[] = {
      {"empty", Collection({}), {"  P = <>"}},
      {"one item without properties", Collection({{}}), {"  P = <", "    item", "    end>"}},
      {"several items",
       Collection({{{"Width", Integer(50)}}, {{"Text", String("Ready")}, {"Width", Integer(100)}}, {}}),
       {"  P = <", "    item", "      Width = 50", "    end", "    item", "      Text = 'Ready'", "      Width = 100",
        "    end", "    item", "    end>"}},
      {"string list and binary data inside items",
       Collection({{{"Items.Strings", StringList({"a", "b=c"})}, {"Glyph.Data", Binary(Data(33))}},
                   {{"Glyph.Data", Binary(Data(32))}}}),
       {"  P = <", "    item", "      Items.Strings = (", "        'a'", "        'b=c')", "      Glyph.Data = {",
        "        " + Hex(32), "        " + Hex(33).substr(64) + "}", "    end", "    item", "      Glyph.Data = {",
        "        " + Hex(32) + "}", "    end>"}},
      {"nested, with an empty one inside an item",
       Collection({{{"Columns", Collection({{{"Width", Integer(10)}}, {{"Sub", Collection({{}})}}})},
                    {"Tags", Collection({})},
                    {"Width", Integer(3)}}}),
       {"  P = <", "    item", "      Columns = <", "        item", "          Width = 10", "        end", "        item",
        "          Sub = <", "            item", "            end>", "        end>", "      Tags = <>", "      Width = 3",
        "    end>"}},
  };
  for (const CollectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormBuilder f;
    // Left and Label1 after the collection check that reading goes on at the right byte: an end
    // byte too many or too few consumed by the collection would turn up in these lines.
    f.Object("TForm1", "Form1").Property("P", c.value).Int("Left", 1).Object("TLabel", "Label1").End().End();
    Lines expected = {"object Form1: TForm1"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {"  Left = 1", "  object Label1: TLabel", "  end", "end"});
    const Lines lines = ConvertedLines(f.FormFile());
    EXPECT_THAT(lines, ElementsAreArray(expected));

    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    // ParseTextForm sends the form's events to this writer, so the text is turned back into a
    // component stream.
    BinaryFormWriter again;
    ParseTextForm(text, again);
    // Streams are compared, not form files, so the resource header plays no part. The text does
    // not tell an integer's width, so the bytes agree only if both sides choose the same kind,
    // such as an int8 for 50 and for 100.
    EXPECT_EQ(again.Stream(), f.Stream());
  }
}

TEST(FormFileToText, BytesAfterTheFormAreNotRead) {
  FormBuilder f;
  f.Object("TForm1", "Form1").End();
  // The zero bytes that end Form1 end the form, so the eight bytes behind them must neither add a
  // line nor raise an error.
  EXPECT_THAT(ConvertedLines(f.FormFile() + "\x05garbage"), ElementsAreArray(Lines{"object Form1: TForm1", "end"}));
}

// The message of the conversion's failure, and what it wrote before.
struct Failure {
  std::string message;
  // Output that had reached the stream when the exception was thrown, possibly empty.
  std::string written;
};
Failure ConversionFailure(const std::string& file) {
  std::istringstream in(file);
  // Declared outside the try block so that the handler can still read what was written before the
  // failure.
  std::ostringstream out;
  try {
    FormFileToText(in, out);
  } catch (const EFormFileError& e) {
    return {e.what(), out.str()};
  }
  // Reached only if the conversion succeeds. The test is marked as failed but goes on, and the
  // caller gets an empty message.
  ADD_FAILURE() << "the conversion did not fail";
  return {};
}

TEST(FormFileToText, RefusesWhatIsNotABinaryFormFile) {
  FormBuilder f;
  f.Object("TForm1", "Form1").End();
  const std::string stream = f.Stream();
  // FormFileToText insists on the resource header, so even a valid component stream is refused by
  // its first byte, 0x54 or 'T'; ConvertFormFile takes that stream. With the resource name TFORM1
  // the header is 3 + 6 + 1 + 2 + 4 = 16 bytes long, which is why a wrong signature is reported at
  // offset 16.
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"empty", "", "offset 0: not a binary form file: the file is empty"},
      {"text form", "object Form1: TForm1\r\nend\r\n", "offset 0: not a binary form file: the first byte is 0x6F"},
      {"component stream without header", stream, "offset 0: not a binary form file: the first byte is 0x54"},
      {"UTF-16 text", "\xFF\xFEo\0b\0", "offset 0: not a binary form file: it begins with the byte-order mark of UTF-16"},
      {"other resource type", "\xFF\x0B" + WithHeader(stream).substr(2), "offset 1: not a form resource: the resource type is 11"},
      {"no signature", WithHeader("TPF1" + stream.substr(4)), "offset 16: no component stream here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Failure failure = ConversionFailure(c.file);
    EXPECT_THAT(failure.message, StartsWith(c.message));
    // Nothing may be written before the header and the signature have been accepted.
    EXPECT_EQ(failure.written, "");
  }
}

// A status bar's panels, the first with an order before its item, and a nested collection.
std::string CollectionsFormFile() {
  // Panels holds two items, and the second holds a collection Bands with two items of its own, the
  // last one empty. Cutting this file at each length thus ends the data at both depths of nesting.
  FormBuilder f;
  f.Object("TForm1", "Form1").Object("TStatusBar", "StatusBar1");
  f.Property("Panels", Collection({{{"Text", String("Ready")}, {"Width", Integer(100)}},
                                   {{"Bands", Collection({{{"Width", Integer(7)}}, {}})}}}));
  f.Bool("SimplePanel", false).End().End();
  // The order has to be inserted into the finished bytes, as BeginItem writes only the item's kind
  // byte. The search finds Panels, whose 0E 01 comes before that of Bands, and the insertion
  // between the two bytes gives 0E 02 00 01.
  std::string file = f.FormFile();
  // The order of the first item, an int8 value before its list.
  file.insert(file.find("\x0E\x01") + 1, std::string("\x02\x00", 2));
  return file;
}

TEST(FormFileToText, DataEndingEarlyFailsAndKeepsTheLinesWrittenSoFar) {
  for (const std::string& file : {MainWindowFormFile(), CollectionsFormFile()}) {
    std::string whole;
    // The uncut file has to convert first: its text is what the output of each cut is compared
    // with.
    ASSERT_NO_THROW(whole = ConvertFormFile(file));
    // Cut at every length: each fails, with whole lines of the text written before the cut.
    for (std::size_t length = 0; length < file.size(); ++length) {
      const Failure failure = ConversionFailure(file.substr(0, length));
      ASSERT_FALSE(failure.message.empty()) << "cut at " << length;
      // A shorter cut can fail with another message; at length 0, for one, the file is reported as
      // empty.
      if (length > 30) {
        ASSERT_THAT(failure.message, HasSubstr("the data ends early")) << "cut at " << length;
      }
      // The output must be a prefix of the full text. Output longer than the full text fails too,
      // since substr then returns fewer characters than were written.
      ASSERT_EQ(whole.substr(0, failure.written.size()), failure.written) << "cut at " << length;
      ASSERT_TRUE(failure.written.empty() || failure.written.ends_with("\r\n")) << "cut at " << length;
    }
  }
  // Inside the caption of the label: the lines up to its Height.
  const std::string file = MainWindowFormFile();
  // The first match is the label's caption, since the menu item's "&Open DFM file" comes later.
  // The offset is that of the first character, just after the length byte.
  const std::size_t caption = file.find("DFM file");
  const Failure failure = ConversionFailure(file.substr(0, caption + 3));
  // The error names the start of the string and not the place of the cut: the length byte asks for
  // 8 bytes, and only "DFM" is there.
  EXPECT_EQ(failure.message, "offset " + std::to_string(caption) +
                                 ": the data ends early, inside a string of property Caption (8 bytes needed, 3 left)");
  EXPECT_TRUE(failure.written.ends_with("      Height = 13\r\n"));
}

// A form whose one property P has the value bytes `value`, cut to nothing after them.
std::string WithValue(const std::string& value) {
  // The fixed part gives the offsets in the messages below: 16 bytes of header, 4 of signature, 7
  // for the class, 6 for the name and 2 for "P" put the value's kind byte at 35 and its contents
  // at 36. After a complete value, two of the three zero bytes end the properties and the
  // children, and the third lies behind the form.
  return WithHeader("TPF0" + Short("TForm1") + Short("Form1") + Short("P") + value + std::string(3, '\0'));
}

TEST(FormFileToText, DamagedAndHostileValuesFailWithKindPropertyAndOffset) {
  // An offset points at the byte that cannot be accepted. For the order without its item, 0E is at
  // 35, the int8 order at 36 and 37, and at 38 a zero stands where the item's kind 1 is due. A
  // binary count takes bytes 36 to 39, so missing data is reported at 40 but a negative count at
  // 36. A wide string counts units of two bytes: 2147483647 units need 4294967294 bytes, more than
  // 32 signed bits hold.
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"collection inside a list", WithValue("\x01\x0E\x00\x00"),
       "offset 36: value kind 14 (a collection) stands inside the list of property P"},
      {"collection item neither a list nor an order", WithValue("\x0E\x06" + Short("x")),
       "offset 36: expected an item or the end of the collection of property P"},
      {"order of 8 bytes", WithValue("\x0E\x13" + Le(1, 8) + "\x01\x00\x00"),
       "offset 36: expected an item or the end of the collection of property P"},
      {"order without its item", WithValue("\x0E\x02\x01\x00"),
       "offset 38: expected the properties of an item (value kind 1) in the collection of property P"},
      {"unknown kind inside an item", WithValue("\x0E\x01" + Short("W") + "\x16"), "offset 39: unknown value kind 22 of property W"},
      {"unknown kind", WithValue("\x16"), "offset 35: unknown value kind 22 of property P"},
      {"huge binary count", WithValue("\x0A" + Le(0x7FFFFFFF, 4) + "abc"),
       "offset 40: the data ends early, inside binary data of property P (2147483647 bytes needed"},
      {"negative binary count", WithValue("\x0A" + Le(0xFFFFFFFF, 4)), "offset 36: binary data of property P has a negative length (-1)"},
      {"huge wide string", WithValue("\x12" + Le(0x7FFFFFFF, 4)),
       "offset 40: the data ends early, inside a wide string of property P (4294967294 bytes needed"},
      {"huge long string", WithValue("\x0C" + Le(0x7FFFFFFF, 4)), "offset 40: the data ends early, inside a long string"},
      {"not a number", WithValue("\x05" + Le(0xC000000000000000, 8) + "\xFF\x7F"),
       "offset 35: the floating-point value of property P is not a number or infinite"},
      {"infinite double", WithValue("\x15" + Le(0x7FF0000000000000, 8)), "offset 35: the floating-point value of property P"},
      {"identifier with a line break", WithValue("\x07" + Short("a\r\nend")), "offset 36: the identifier of property P is not an identifier"},
      {"set member with a blank", WithValue("\x0B" + Short("fs Bold") + '\0'), "offset 36: a set member of property P is not an identifier"},
      {"child position not an integer", WithHeader("TPF0" + Short("TForm1") + Short("F") + '\0' + "\xF2\x06"),
       "offset 31: the child position of an object is not an integer"},
      {"class name with a colon", WithHeader("TPF0" + Short("T:X") + Short("F") + std::string(2, '\0')),
       "offset 20: an object's class name is not an identifier"},
      {"empty class name", WithHeader("TPF0" + Short("") + Short("F") + std::string(2, '\0')), "offset 20: an object's class name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ConversionFailure(c.file).message, StartsWith(c.message));
  }
}

TEST(FormFileToText, TheOrderBeforeAnItemIsDropped) {
  // An item with the single property W = 5: kind 1, the name with its length, an int8 value and
  // the zero byte that ends the item's properties.
  const std::string item = "\x01" + Short("W") + "\x02\x05" + '\0';
  // The same item three times, behind an int8, an int16 and an int32 order (0, 300 and 70000). The
  // first order needs an explicit length because it contains a zero byte. The last zero byte ends
  // the collection.
  const std::string orders = "\x0E" + std::string("\x02\x00", 2) + item + "\x03" + Le(300, 2) + item + "\x04" +
                             Le(70000, 4) + item + '\0';
  EXPECT_THAT(ConvertedLines(WithValue(orders)),
              ElementsAreArray(Lines{"object Form1: TForm1", "  P = <", "    item", "      W = 5", "    end", "    item",
                                     "      W = 5", "    end", "    item", "      W = 5", "    end>", "end"}));
}

TEST(FormFileToText, DeepNestingFailsInsteadOfOverflowingTheStack) {
  // Builds a form from repeated openings without any closing bytes. The depth limit therefore has
  // to stop the reader on the way down; a reader that went on would reach the end of the data and
  // report that instead, or run out of stack.
  const auto nested = [](int depth, const std::string& open, const std::string& leaf) {
    std::string stream = "TPF0" + Short("TForm1") + Short("F");
    for (int i = 0; i < depth; ++i) stream += open;
    return WithHeader(stream + leaf);
  };
  // The leading zero byte ends the properties of the object around it, so that the bytes after it
  // are read as its first child.
  const std::string child = std::string(1, '\0') + Short("TPanel") + Short("");
  // This opens one list as the value of P. Each further byte 01 in the leaf below opens another
  // list inside it.
  const std::string list = Short("P") + "\x01";
  // A million levels of objects, of lists inside lists, or of collections inside items.
  EXPECT_THAT(ConversionFailure(nested(1000000, child, "")).message, HasSubstr("nest deeper than 256 levels"));
  EXPECT_THAT(ConversionFailure(nested(1, list, std::string(1000000, '\x01'))).message,
              HasSubstr("nest deeper than 256 levels"));
  EXPECT_THAT(ConversionFailure(nested(1000000, Short("P") + "\x0E\x01", "")).message,
              HasSubstr("nest deeper than 256 levels"));
  // The deepest nesting allowed converts.
  std::string deepest = "TPF0" + Short("TForm1") + Short("F");
  // Starts at 1 because the root is the first level: 255 children make 256 levels.
  for (int i = 1; i < 256; ++i) deepest += child;
  // Enough zero bytes to close everything. The innermost object needs two, while the 255 around it
  // need one each, as their properties were ended by their child's leading zero. These 257 end the
  // form, and the rest lies behind it, where nothing is read.
  deepest += std::string(2 * 256, '\0');
  const Lines lines = ConvertedLines(WithHeader(deepest));
  ASSERT_EQ(lines.size(), 512u);
  // The 256 header lines come first, so index 255 is the innermost one, indented by two blanks for
  // each of the 255 levels above it.
  EXPECT_EQ(lines[255], std::string(2 * 255, ' ') + "object TPanel");
}

TEST(ConvertFormFile, TakesAComponentStreamWithoutHeaderAndRefusesOtherFiles) {
  const std::string file = MainWindowFormFile();
  // From the signature on, which drops the resource header and leaves the bare component stream.
  const std::string stream = file.substr(file.find("TPF0"));
  std::string withHeader;
  for (const auto& line : kMainWindowText) withHeader += line + "\r\n";
  EXPECT_EQ(ConvertFormFile(stream), withHeader);
  EXPECT_EQ(ConvertFormFile(file), withHeader);
  try {
    ConvertFormFile("<?xml version=\"1.0\"?>");
    // Reached only when no exception was thrown. Without this line a successful conversion would
    // pass unnoticed.
    ADD_FAILURE() << "converted";
  } catch (const EFormFileError& e) {
    EXPECT_THAT(e.what(), StartsWith("offset 0: not a form file: it begins neither with"));
  }
}

TEST(ConvertFormFile, AFailureKeepsTheCompletedLinesAfterWhatWasThere) {
  const std::string file = MainWindowFormFile();
  std::string text = "before\r\n";
  // The cut falls between the caption's length byte and its characters. Height is then the last
  // complete property, and no part of the Caption line may appear in the text.
  EXPECT_THROW(ConvertFormFile(file.substr(0, file.find("DFM file")), text, {}), EFormFileError);
  EXPECT_THAT(text, StartsWith("before\r\nobject fmMain: TfmMain\r\n"));
  EXPECT_TRUE(text.ends_with("      Height = 13\r\n"));
  std::string untouched = "before\r\n";
  // Three bytes are enough to be taken for a binary form file but end within its header, so the
  // failure comes before the first line and the string stays as it was.
  EXPECT_THROW(ConvertFormFile(file.substr(0, 3), untouched, {}), EFormFileError);
  EXPECT_EQ(untouched, "before\r\n");
}

// A binary form's 8-bit strings are in the page its Font.Charset values name, or Windows-1252;
// the notes tell which where a string goes beyond ASCII. A string of a double-byte page longer
// than a Pascal literal is cut between its characters, as its page is known only from the
// Font.Charset line after it.
TEST(ConvertFormFile, ABinaryFormsStringsAreReadInThePageItsCharsetNames) {
  std::string zhong;
  // 200 characters of two bytes each. With "xy" before them the caption has 402 bytes, which
  // BinaryFormWriter writes as a long string.
  for (int i = 0; i < 200; ++i) zhong += "\xD6\xD0";  // 中 in GBK
  // A null charset leaves the Font.Charset property out. Otherwise it comes after the caption, so
  // the caption has been read before its page is known.
  const auto form = [&](const std::string& caption, const char* charset) {
    BinaryFormWriter writer;
    writer.BeginObject("TForm1", "Form1", ObjectKind::Plain);
    writer.BeginProperty("Caption");
    writer.StringValue(caption);
    writer.EndProperty();
    if (charset != nullptr) {
      writer.BeginProperty("Font.Charset");
      writer.IdentifierValue(charset);
      writer.EndProperty();
    }
    writer.EndObject();
    return writer.FormFile();
  };
  FormFileNotes notes;
  const Lines chinese = CrLfLines(ConvertFormFile(form("xy" + zhong, "GB2312_CHARSET"), {}, &notes));
  // "xy" and 126 characters fill 254 bytes. One more character would make 256, beyond the 255 of a
  // literal, so the first piece stops one byte short and the second begins with a whole character.
  EXPECT_EQ(chinese.at(1), "  Caption = 'xy" + zhong.substr(0, 252) + "' + '" + zhong.substr(252) + "'");
  EXPECT_EQ(notes.reading.page, FindCodePage("windows-936"));
  EXPECT_EQ(NotesText(notes), "the form's 8-bit strings were read as Windows-936, from Font.Charset = GB2312_CHARSET on line 3");
  const Lines western = CrLfLines(ConvertFormFile(form("xy" + zhong, nullptr), {}, &notes));
  // In Windows-1252 each byte is a character, so the first piece takes the full 2 + 253 = 255
  // bytes, and the cut falls between the two bytes of a pair.
  EXPECT_EQ(western.at(1), "  Caption = 'xy" + zhong.substr(0, 253) + "' + '" + zhong.substr(253) + "'");
  EXPECT_EQ(NotesText(notes), "the form's 8-bit strings were read as Windows-1252");
  // Named, the page is used as it is, and nothing told; ASCII strings tell nothing either.
  ConvertFormFile(form("xy" + zhong, nullptr), {FindCodePage("gbk")}, &notes);
  EXPECT_EQ(notes.reading.page, FindCodePage("windows-936"));
  // The same notes object held a message from the call before, so this also checks that a
  // conversion does not leave old notes in place.
  EXPECT_EQ(NotesText(notes), "");
  ConvertFormFile(form("plain", "RUSSIAN_CHARSET"), {}, &notes);
  EXPECT_EQ(NotesText(notes), "");
}

TEST(DetectFormFileKind, FromTheFirstBytes) {
  // Two bytes settle a binary file, whatever the resource type. For text, a byte-order mark,
  // blanks and line breaks at the start are skipped and the keyword's case does not matter, but a
  // blank has to follow it: "objects" and a bare "object" are both unknown.
  struct Case {
    std::string bytes;
    FormFileKind kind;
  } cases[] = {
      {"\xFF\x0A", FormFileKind::Binary},
      {"\xFF\x0B", FormFileKind::Binary},  // fails later, at the resource type
      {"TPF0\x06TForm1", FormFileKind::ComponentStream},
      {"object Form1: TForm1", FormFileKind::Text},
      {"\xEF\xBB\xBF\r\n  \tinherited Form1: TForm1", FormFileKind::Text},
      {"INLINE Frame1: TFrame1", FormFileKind::Text},
      {"objects", FormFileKind::Unknown},
      {"object", FormFileKind::Unknown},
      {"unit Unit1;", FormFileKind::Unknown},
      {"", FormFileKind::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectFormFileKind(c.bytes), c.kind) << c.bytes;
  }
}

}  // namespace
}  // namespace quarlin::testing
