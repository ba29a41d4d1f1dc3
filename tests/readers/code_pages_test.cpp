// The code pages a form's 8-bit text may be in: the ones a Code Page menu offers, each found by
// its name, and each byte with a character read back to itself.
#include "readers/code_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

TEST(CodePages, EveryPageIsFoundByItsNamesAndReadsItsBytesBack) {
  std::vector<std::string> names;
  for (const CodePage* page : CodePages()) {
    SCOPED_TRACE(page->name);
    names.emplace_back(page->name);
    EXPECT_EQ(FindCodePage(page->name), page);
    EXPECT_NE(std::string(page->title), "");
    EXPECT_NE(std::string(page->script), "");
    if (IsUtf8(*page)) continue;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char32_t character = DecodeByte(*page, static_cast<unsigned char>(byte));
      if (character != 0) {
        EXPECT_EQ(EncodeCharacter(*page, character), byte) << "byte " << byte;
      }
    }
  }
  EXPECT_THAT(names, ElementsAre("utf-8", "windows-874", "windows-1250", "windows-1251", "windows-1252",
                                 "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
                                 "windows-1258", "iso-8859-1", "iso-8859-15"));
  EXPECT_EQ(FindCodePage("1251"), FindCodePage("windows-1251"));
  EXPECT_EQ(FindCodePage("Latin9"), FindCodePage("iso-8859-15"));
  EXPECT_EQ(FindCodePage("windows-1259"), nullptr);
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
