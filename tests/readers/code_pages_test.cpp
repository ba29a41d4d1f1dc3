// The code pages a form's 8-bit text may be in: the ones a Code Page menu offers, each found by
// its name, each code with a character read back to itself, and as many codes with a character
// as the published mappings have.
#include "readers/code_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

// Every code of a page (a byte, or a double-byte page's lead and trail byte) with the number of
// codes that have a character.
int EachCode(const CodePage& page, const std::function<void(const std::string&, char32_t)>& each) {
  int characters = 0;
  for (int first = 0x80; first <= 0xFF; ++first) {
    for (int second = IsLeadByte(page, static_cast<unsigned char>(first)) ? 0x40 : -1; second <= 0xFF; ++second) {
      std::string code(1, static_cast<char>(first));
      if (second >= 0) code += static_cast<char>(second);
      char32_t character = 0;
      if (DecodeCharacter(page, code, 0, character) != code.size() || character == 0) {
        if (second < 0) break;
        continue;
      }
      ++characters;
      each(code, character);
      if (second < 0) break;
    }
  }
  return characters;
}

TEST(CodePages, EveryPageIsFoundByItsNamesAndReadsItsBytesBack) {
  std::vector<std::string> names;
  for (const CodePage* page : CodePages()) {
    SCOPED_TRACE(page->name);
    names.emplace_back(page->name);
    EXPECT_EQ(FindCodePage(page->name), page);
    EXPECT_NE(std::string(page->title), "");
    EXPECT_NE(std::string(page->script), "");
    if (IsUtf8(*page)) continue;
    const int characters = EachCode(*page, [&](const std::string& code, char32_t character) {
      // A character given two codes (a few of Windows-932's) is written as the first of them.
      std::string encoded;
      AppendEncoded(encoded, EncodeCharacter(*page, character));
      if (!IsDoubleByte(*page)) {
        EXPECT_EQ(encoded, code);
      }
      char32_t back = 0;
      EXPECT_EQ(DecodeCharacter(*page, encoded, 0, back), encoded.size());
      EXPECT_EQ(back, character) << "code " << ::testing::PrintToString(code);
    });
    // As many as the published mappings have.
    const std::map<std::string, int> published = {
        {"windows-932", 63 + 7724}, {"windows-936", 1 + 21791}, {"windows-949", 17048}, {"windows-950", 13503}};
    if (IsDoubleByte(*page)) {
      EXPECT_EQ(characters, published.at(page->name));
    }
  }
  EXPECT_THAT(names, ElementsAre("utf-8", "windows-874", "windows-932", "windows-936", "windows-949", "windows-950",
                                 "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
                                 "windows-1255", "windows-1256", "windows-1257", "windows-1258", "iso-8859-1",
                                 "iso-8859-15"));
  EXPECT_EQ(FindCodePage("1251"), FindCodePage("windows-1251"));
  EXPECT_EQ(FindCodePage("Latin9"), FindCodePage("iso-8859-15"));
  EXPECT_EQ(FindCodePage("Shift_JIS"), FindCodePage("windows-932"));
  EXPECT_EQ(FindCodePage("GBK"), FindCodePage("cp936"));
  EXPECT_EQ(FindCodePage("windows-1259"), nullptr);
}

// A lead byte and the byte after it are one character; a lead byte before a byte no trail byte
// can be, or at the end, has none.
TEST(CodePages, DoubleBytePagesReadALeadByteWithItsTrailByte) {
  const CodePage& gbk = *FindCodePage("windows-936");
  const CodePage& sjis = *FindCodePage("windows-932");
  struct Case {
    const CodePage& page;
    std::string text;
    std::size_t length;
    char32_t character;
  } cases[] = {
      {gbk, "\xD6\xD0", 2, U'\u4E2D'},  // 中
      {gbk, "\x80", 1, U'\u20AC'},       // the euro sign, a single byte
      {gbk, "\x81\x7D", 2, U'\u4E87'},  // a trail byte in ASCII
      {gbk, "\xD6'", 0, 0},               // no trail byte before the apostrophe
      {gbk, "\xD6", 0, 0},                // nor at the end
      {gbk, "\xFF", 1, 0},                // a byte that is no lead byte and has no character
      {gbk, "\x81\x7F", 2, 0},           // a pair without a character
      {sjis, "\xB1", 1, U'\uFF71'},      // ｱ, a single byte
      {sjis, "\x83\x5C", 2, U'\u30BD'}, // ソ, whose trail byte is a backslash
      {sjis, "\xF0\x40", 2, 0},          // the user-defined area, which the published table leaves out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    char32_t character = 0;
    EXPECT_EQ(DecodeCharacter(c.page, c.text, 0, character), c.length);
    if (c.length > 0) {
      EXPECT_EQ(character, c.character);
    }
  }
  EXPECT_EQ(EncodeCharacter(gbk, U'\u4E2D'), 0xD6D0);
  EXPECT_EQ(EncodeCharacter(gbk, U'\u0E01'), -1);  // Thai
  EXPECT_FALSE(IsLeadByte(Windows1252(), 0xD6));
}

// What an automatic reading falls back to reads every byte: none is refused.
TEST(CodePages, Windows1252HasACharacterForEveryByte) {
  EXPECT_EQ(&Windows1252(), FindCodePage("windows-1252"));
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    EXPECT_NE(DecodeByte(Windows1252(), static_cast<unsigned char>(byte)), 0u) << "byte " << byte;
  EXPECT_EQ(DecodeByte(Windows1252(), 0x80), U'\u20AC');
  EXPECT_EQ(DecodeByte(Windows1252(), 0x81), U'\u0081');
}

}  // namespace
}  // namespace quarlin::testing
