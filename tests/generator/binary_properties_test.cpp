// Binary properties: THex constants, their types, HexToStream and the loading lines.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generation_run.h"
#include "support/elastra.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Contains;

// The first four bytes, 24 00 00 00, are the little-endian length 36, and the bytes 00 to 23 hex
// follow. The generator drops the length, so the constant's type runs 0..35 and its rows hold 16,
// 16 and 4 elements.
const Lines kGlyph = {
    "    Glyph.Data = {",
    "      24000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B",
    "      1C1D1E1F20212223}",
};

// Puts the objects' lines between the form's header and its end, unchanged and in order. An object
// therefore has to bring its own indentation and its own end line, as BitBtn's result does.
Lines FormWith(const std::vector<Lines>& objects) {
  Lines form = {"object Form1: TForm1"};
  for (const auto& object : objects) form.insert(form.end(), object.begin(), object.end());
  form.push_back("end");
  return form;
}

// The properties must already be indented by four blanks. A block that ends with a brace needs no
// further line, since the object's end is added here.
Lines BitBtn(const std::string& name, const Lines& properties) {
  Lines object = {"  object " + name + ": TBitBtn"};
  object.insert(object.end(), properties.begin(), properties.end());
  object.push_back("  end");
  return object;
}

// Gives lines.size() when the line is absent, so a caller that indexes with the result has to
// compare it with the size first.
std::size_t IndexOf(const Lines& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The sixteen lines include the empty ones at both ends, which the position checks count. The
// nested function fills the MStream variable of the enclosing procedure and returns that same
// object, which is why the loading lines can free it by the name MStream after LoadFromStream.
const Lines kHexToStream = {
    "",
    "  function HexToStream( const HexArray : array of THex ) : TMemoryStream;",
    "  var",
    "    b        : byte;",
    "    x        : integer;",
    "  begin",
    "    result:= nil;",
    "    MStream:= TMemoryStream.Create;",
    "    for x:= 0 to High(HexArray) do begin",
    "      b:= Ord(HexArray[x]);",
    "      MStream.Write( b, 1);",
    "      end;",
    "    MStream.Seek(0,0);",
    "    Result := MStream;",
    "  end;",
    "",
};

TEST(BinaryProperties, TheFirstIncludedGlyphBringsTypeConstantsAndFunction) {
  GenerationRun run(FormWith({BitBtn("BitBtn1", kGlyph)}));
  const Lines out = run.Run();

  // The fatal form stops the test here when the header moved, as the positions below would then
  // compare unrelated lines.
  ASSERT_EQ(out[2], "Procedure CreateForm_Form1;");
  EXPECT_EQ(out[3], "type");
  EXPECT_EQ(out[4], "  THex = (_00,_01,_02,_03,_04,_05,_06,_07,_08,_09,_0A,_0B,_0C,_0D,_0E,_0F, ");
  EXPECT_EQ(out[5], "          _10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_1A,_1B,_1C,_1D,_1E,_1F, ");
  EXPECT_EQ(out[19], "          _F0,_F1,_F2,_F3,_F4,_F5,_F6,_F7,_F8,_F9,_FA,_FB,_FC,_FD,_FE,_FF);");
  // Ten leading characters, sixteen elements of four characters and a trailing blank make 75. The
  // last row has the same width because its closing bracket and semicolon take the place of the
  // comma and the blank.
  for (std::size_t i = 4; i < 20; ++i) EXPECT_EQ(out[i].size(), 75u) << i;
  // Row 8 of the sixteen, (12 - 4) * 16 = 128, has to begin with _80. The 14 characters are the
  // ten blanks and that one element with its comma.
  EXPECT_EQ(out[12].substr(0, 14), "          _80,");
  const Lines declarations(out.begin() + 20, out.begin() + 33);
  EXPECT_THAT(declarations,
              ElementsAre("", "  TGlyphData1 = array[0..35] of THex;", "", "const",
                          "  GlyphData1: TGlyphData1 = (",
                          "    _00,_01,_02,_03,_04,_05,_06,_07,_08,_09,_0A,_0B,_0C,_0D,_0E,_0F,",
                          "    _10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_1A,_1B,_1C,_1D,_1E,_1F,",
                          "    _20,_21,_22,_23);", "", "Var", "  MStream : TMemoryStream;", "  Form1 : TForm;",
                          "  BitBtn1 : TBitBtn;"));
  EXPECT_THAT(Lines(out.begin() + 33, out.begin() + 49), ElementsAreArray(kHexToStream));
  EXPECT_EQ(out[49], "Begin");
  EXPECT_THAT(Translated(out),
              ElementsAre("    end;", "  BitBtn1 := TBitBtn.create(Form1);", "  with BitBtn1 do begin",
                          "    Parent:= Form1;", "    Name:= 'BitBtn1';", "    SetTextBuf('');",
                          "    Glyph.LoadFromStream(HextoStream(GlyphData1));", "    MStream.Free;", "    end;"));
}

// The type block, the const block, the stream variable and the function are shared by the whole
// unit. A further property adds its array type directly below the previous one, its constant after
// the previous constant, and its loading lines.
TEST(BinaryProperties, ASecondPropertyAddsOnlyItsOwnLines) {
  // The length field says 4, yet 28 bytes follow on its line and one more on the next. All 29 are
  // written, giving the bound 28: the field is removed but does not limit how much data is taken.
  const Lines picture = {"    Picture.Data = {",
                         "      0400000041424344454647484950515253545556575859606162636465666768",
                         "      FF}"};
  GenerationRun run(FormWith({BitBtn("BitBtn1", kGlyph), BitBtn("BitBtn2", picture),
                              {"  object Label1: TLabel", "  end"}}));
  const Lines out = run.Run();
  EXPECT_EQ(std::count(out.begin(), out.end(), "type"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "const"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "  MStream : TMemoryStream;"), 1);
  const std::size_t glyphType = IndexOf(out, "  TGlyphData1 = array[0..35] of THex;");
  EXPECT_EQ(out[glyphType + 1], "  TPictureData2 = array[0..28] of THex;");
  const std::size_t var = IndexOf(out, "Var");
  // The window takes the four lines before Var, which are the constant's header, its rows of 16
  // and 13 elements and an empty line, and then Var with its five variables. MStream comes first
  // among them, ahead of the form and the components in form order.
  EXPECT_THAT(Lines(out.begin() + static_cast<std::ptrdiff_t>(var) - 4, out.begin() + static_cast<std::ptrdiff_t>(var) + 6),
              ElementsAre("  PictureData2: TPictureData2 = (",
                          "    _41,_42,_43,_44,_45,_46,_47,_48,_49,_50,_51,_52,_53,_54,_55,_56,",
                          "    _57,_58,_59,_60,_61,_62,_63,_64,_65,_66,_67,_68,_FF);", "", "Var",
                          "  MStream : TMemoryStream;", "  Form1 : TForm;", "  BitBtn1 : TBitBtn;",
                          "  BitBtn2 : TBitBtn;", "  Label1 : TLabel;"));
  EXPECT_EQ(out[var + 6], "");  // the function follows every declaration
  EXPECT_THAT(out, Contains("    Picture.LoadFromStream(HextoStream(PictureData2));"));
}

// The question is asked for both properties in form order. Refusing the first uses up no number,
// so the glyph of BitBtn2 becomes GlyphData1 and not GlyphData2.
TEST(BinaryProperties, NumbersCountIncludedPropertiesOnly) {
  GenerationRun run(FormWith({BitBtn("BitBtn1", kGlyph), BitBtn("BitBtn2", kGlyph)}));
  run.options.binary = Inclusion::Ask;
  run.prompts.answers = {Answer::Cancel, Answer::Ok};
  const Lines out = run.Run();
  EXPECT_THAT(run.prompts.asked, ElementsAre("Include the Binary Property of BitBtn1?",
                                             "Include the Binary Property of BitBtn2?"));
  EXPECT_THAT(out, Contains("  GlyphData1: TGlyphData1 = ("));
  const Lines body = Translated(out);
  EXPECT_THAT(Lines(body.begin() + 1, body.begin() + 6),
              ElementsAre("  BitBtn1 := TBitBtn.create(Form1);", "  with BitBtn1 do begin", "    Parent:= Form1;",
                          "    Name:= 'BitBtn1';", "    SetTextBuf('');"));
  EXPECT_EQ(body[6], "    end;");  // the declined glyph left nothing
}

// The shared declarations depend on a property having been included, not on one being present in
// the form. An unanswered question has the same effect as Omit.
TEST(BinaryProperties, LeftOutEverywhereWritesNoneOfTheSharedDeclarations) {
  for (const Inclusion binary : {Inclusion::Omit, Inclusion::Ask}) {
    GenerationRun run(FormWith({BitBtn("BitBtn1", kGlyph)}));
    run.options.binary = binary;
    const Lines out = run.Run();  // asking gets no answer: Closed
    // These are searched as parts of lines. The loading line spells the call HextoStream, which
    // the word HexToStream would miss, but Glyph and MStream still catch such a line.
    for (const char* word : {"type", "THex", "HexToStream", "MStream", "const", "Glyph"})
      EXPECT_THAT(out, Not(Contains(HasSubstr(word)))) << word;
  }
}

TEST(BinaryProperties, DataLinesAndTheirBound) {
  struct Case {
    const char* what;
    Lines block;
    Lines constant;  // from the header line to the empty line
    std::string type;
  };
  const std::string full = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
  // A row takes 32 digits, or 16 elements. In the first case the 64 digits after the length fill
  // two rows exactly, so the closing bracket must land on the second row without an empty third
  // one. The last case keeps 28 + 2 = 30 bytes, hence the bound 29, and loses the dots of its path
  // because a Pascal identifier cannot hold them.
  const Case cases[] = {
      {"a multiple of 32 digits",
       {"    Glyph.Data = {", "      20000000" + full.substr(0, 56), "      " + full.substr(56) + "}"},
       {"  GlyphData1: TGlyphData1 = (", "    _00,_01,_02,_03,_04,_05,_06,_07,_08,_09,_0A,_0B,_0C,_0D,_0E,_0F,",
        "    _10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_1A,_1B,_1C,_1D,_1E,_1F);", ""},
       "  TGlyphData1 = array[0..31] of THex;"},
      {"blanks, tabs and CR in the data skipped",
       {"    Glyph.Data = {", "      2000 0000\t" + full.substr(0, 48) + " \r", "      " + full.substr(48) + "  }"},
       {"  GlyphData1: TGlyphData1 = (", "    _00,_01,_02,_03,_04,_05,_06,_07,_08,_09,_0A,_0B,_0C,_0D,_0E,_0F,",
        "    _10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_1A,_1B,_1C,_1D,_1E,_1F);", ""},
       "  TGlyphData1 = array[0..31] of THex;"},
      {"a path with two dots names an identifier",
       {"    Sub.Glyph.Data = {", "      FFFFFFFF" + full.substr(0, 56), "      ABCD}"},
       {"  SubGlyphData1: TSubGlyphData1 = (",
        "    _00,_01,_02,_03,_04,_05,_06,_07,_08,_09,_0A,_0B,_0C,_0D,_0E,_0F,",
        "    _10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_1A,_1B,_AB,_CD);", ""},
       "  TSubGlyphData1 = array[0..29] of THex;"},
  };
  for (const auto& c : cases) {
    GenerationRun run(FormWith({BitBtn("B", c.block)}));
    const Lines out = run.Run();
    const std::size_t header = IndexOf(out, c.constant.front());
    // Without the header the slice below would start at the end of the output and run past it, so
    // a missing constant has to stop the test.
    ASSERT_LT(header, out.size()) << c.what;
    EXPECT_EQ(Lines(out.begin() + static_cast<std::ptrdiff_t>(header),
                    out.begin() + static_cast<std::ptrdiff_t>(header + c.constant.size())),
              c.constant)
        << c.what;
    EXPECT_THAT(out, Contains(c.type)) << c.what;
  }
  // The two names of one property differ: the statement keeps the dotted path without its Data
  // part, while the constant it passes has the dots removed.
  GenerationRun run(FormWith({BitBtn("B", {"    Sub.Glyph.Data = {", "      FFFFFFFF" + full, "      AB}"})}));
  EXPECT_THAT(run.Run(), Contains("    Sub.Glyph.LoadFromStream(HextoStream(SubGlyphData1));"));
}

TEST(BinaryProperties, LoadingLinesHaveFourBlanksAtAnyDepth) {
  // The image's properties stand eight blanks deep in the form, but the loading lines do not
  // follow that nesting. After the length, 32 bytes and the final BB remain, which gives the bound
  // 32.
  Lines deep = {"  object Panel1: TPanel", "    object Panel2: TPanel", "      object Image1: TImage",
                "        Picture.Data = {", "          04000000" + std::string(64, 'A'), "          BB}",
                "      end", "    end", "  end"};
  GenerationRun run(FormWith({deep}));
  const Lines out = run.Run();
  EXPECT_THAT(out, Contains("    Picture.LoadFromStream(HextoStream(PictureData1));"));
  EXPECT_THAT(out, Contains("  TPictureData1 = array[0..32] of THex;"));
}

TEST(BinaryProperties, AGraphicsDataReachesLoadFromStreamAsTheImageAlone) {
  // A picture stores its graphic's class name as a short string before the graphic's own data;
  // a bitmap's data (a glyph's, or a picture's after the name) starts with its 4-byte length,
  // an icon's with its file.
  const std::string bitmap = "424D" + std::string(60, 'A');  // "BM" and 30 more bytes
  struct Case {
    const char* what;
    std::string digits;
    std::string firstElements;
    int upperBound;
  };
  // Each case is built so that 32 bytes remain, hence the bound 31 throughout. In the first, one
  // count byte, seven name characters and four length bytes go, 12 of 44. The icon and the last
  // bitmap open with the same four bytes, 00 00 01 00, yet the bitmap alone loses them: what
  // follows decides whether they are a length.
  const Case cases[] = {
      {"a bitmap in a picture: the name and the length go", "0754426974" "6D6170" "20000000" + bitmap, "_42,_4D,_AA", 31},
      {"a graphic without a length of its own: the name goes", "05544963" "6F6E" "00000100" + std::string(56, '1'),
       "_00,_00,_01,_00,_11", 31},
      {"a glyph: the length goes", "20000000" + bitmap, "_42,_4D,_AA", 31},
      // A bitmap whose length reads as a name of one or two characters stays a bitmap.
      {"a glyph whose length begins with 1 and T", "01540000" + std::string(64, 'C'), "_CC,_CC", 31},
      {"an icon is its file, whole", "00000100" "0100" + std::string(52, 'E'), "_00,_00,_01,_00,_01,_00,_EE", 31},
      {"a bitmap of 65,536 bytes after its length", "00000100" + bitmap, "_42,_4D,_AA", 31},
  };
  for (const auto& c : cases) {
    Lines block = {"    Picture.Data = {"};
    // Cuts the digits into lines of 64, as a form file carries them, so a longer case also covers
    // data continued on a second line: 88 digits give 64 and 24.
    for (std::size_t i = 0; i < c.digits.size(); i += 64) block.push_back("      " + c.digits.substr(i, 64));
    block.back() += "}";
    GenerationRun run(FormWith({BitBtn("B", block)}));
    const Lines out = run.Run();
    const std::size_t header = IndexOf(out, "  PictureData1: TPictureData1 = (");
    ASSERT_LT(header + 1, out.size()) << c.what;
    // Skips the row's four blanks and compares as many characters as the case lists, so the start
    // of the data shows exactly which prefix was removed.
    EXPECT_EQ(out[header + 1].substr(4, std::string(c.firstElements).size()), c.firstElements) << c.what;
    EXPECT_THAT(out, Contains("  TPictureData1 = array[0.." + std::to_string(c.upperBound) + "] of THex;")) << c.what;
  }
}

// Two bytes cannot hold the four-byte length that a glyph's data starts with. The error leaves
// StartGeneration, so Run returns nothing and the text has to be read from the run's own output
// list, where the constant's header was already written.
TEST(BinaryProperties, ShortDataEndsTheRunWithTheArraysError) {
  GenerationRun run(FormWith({BitBtn("B", {"    Glyph.Data = {", "      0102}"})}));
  EXPECT_THROW(run.Run(), EElastraDelError);
  // The lines written so far stay.
  EXPECT_THAT(run.output.ToVector(), Contains("  GlyphData1: TGlyphData1 = ("));
}

}  // namespace
}  // namespace quarlin::testing
