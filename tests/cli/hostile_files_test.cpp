// Damaged and hostile form files through the whole command: each ends in a clear error or a
// sound result, and a failure leaves no output behind.
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "readers/binary_form_writer.h"
#include "readers/text_form_parser.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Two value shapes that a cut or a forged length can break: a list of strings and a binary value,
// whose data runs over two lines, 32 bytes and then one more.
const char kForm[] =
    "object Form1: TForm1\r\n"
    "  Caption = 'Demo'\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'a'\r\n"
    "      'b')\r\n"
    "    Glyph.Data = {\r\n"
    "      0400000041424344454647484950515253545556575859606162636465666768\r\n"
    "      FF}\r\n"
    "  end\r\n"
    "end\r\n";

// The parser reports what it reads to the writer as it goes. FormFile returns the stream with a
// header before its TPF0 signature, so the tests search for the signature.
std::string Binary(const std::string& text) {
  BinaryFormWriter writer;
  ParseTextForm(text, writer);
  return writer.FormFile();
}

TEST(HostileFiles, EachEndsInAClearErrorAndLeavesNoOutput) {
  TempFolder folder;
  const std::string binary = Binary(kForm);
  const std::size_t stream = binary.find("TPF0");
  std::string nested;
  // No object is ever closed, so the parser goes 100,000 levels down unless it stops with an error
  // of its own, which the case expects to name a line.
  for (int i = 0; i < 100000; ++i) nested += "object A: TA\r\n";
  struct Case {
    const char* what;
    std::string content;
    const char* message;
  };
  // Forged streams keep everything up to the signature, stream + 4, and go wrong after it: a
  // length of 6 with three bytes left, or 0x7FFFFFFF bytes declared with two present. Binary forms
  // report an offset, text forms a line.
  const Case cases[] = {
      {"a string longer than what is left", binary.substr(0, stream + 4) + "\x06\xFF" "TF", "offset "},
      {"binary data of 2 GB declared", binary.substr(0, stream + 4) + Short("TF") + Short("F") + Short("Data") + "\x0A" + Le(0x7FFFFFFF, 4) + "AB",
       "offset "},
      {"100,000 nested objects", nested, "line "},
      {"a binary value that never closes", "object F: TF\r\n  Glyph.Data = {\r\n    0102\r\n    0304\r\nend\r\n", "line "},
      {"a list that never closes", "object F: TF\r\n  Items.Strings = (\r\n    'a'\r\nend\r\n", "line "},
  };
  const std::string out = folder / "out.pas";
  for (const auto& c : cases) {
    const std::string file = folder.Write("Hostile.dfm", c.content);
    Cli run({"convert", file, "-o", out});
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_THAT(run.err.str(), StartsWith("quarlin: " + file + ": " + c.message)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
}

TEST(HostileFiles, EveryCutOfABinaryFormFails) {
  TempFolder folder;
  const std::string binary = Binary(kForm);
  const std::string out = folder / "out.pas";
  // Size 0 is an empty file, and the last cut lacks one byte only, so even a missing end marker
  // must fail.
  for (std::size_t size = 0; size < binary.size(); ++size) {
    const std::string file = folder.Write("Cut.dfm", binary.substr(0, size));
    Cli run({"convert", file, "-o", out});
    ASSERT_EQ(run.code, 1) << size;
    ASSERT_FALSE(std::filesystem::exists(out)) << size;
  }
  // The uncut form converts, so the failures above come from the cuts.
  Cli whole({"convert", folder.Write("Whole.dfm", binary), "-o", out});
  EXPECT_EQ(whole.code, 0) << whole.err.str();
}

TEST(HostileFiles, ATenMegabyteLineIsConvertedWhole) {
  TempFolder folder;
  const std::string caption(10 << 20, 'x');
  const std::string file = folder.Write("Long.dfm", "object F: TF\r\n  Caption = '" + caption + "'\r\nend\r\n");
  Cli run({"convert", file, "-o", folder / "out.pas"});
  ASSERT_EQ(run.code, 0) << run.err.str();
  const std::string pas = ReadFile(folder / "out.pas");
  // Pieces of 255 characters, joined on the one line.
  const std::string piece = "'" + std::string(255, 'x') + "'";
  EXPECT_THAT(pas, HasSubstr("    Caption := " + piece + " + " + piece + " + "));
  // The count covers the whole unit, so neither the generated text nor the file name it quotes may
  // hold an x.
  EXPECT_EQ(std::count(pas.begin(), pas.end(), 'x'), static_cast<std::ptrdiff_t>(caption.size()));
}

}  // namespace
}  // namespace quarlin::testing
