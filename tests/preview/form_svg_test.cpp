// The SVG drawing of a layout: well-formed XML whatever the form's texts hold, each control
// marked with its component, pictures embedded, and every corpus form drawn.
#include "preview/form_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corpus_files.h"
#include "files/file_access.h"
#include "readers/form_file.h"
#include "temp_folder.h"

namespace quarlin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

FormLayout Lay(const std::string& text) {
  LineList lines;
  lines.AssignText(text);
  return LayOutForm(lines);
}

// The shell's exit status answers: a missing program makes it nonzero, and both output streams are
// discarded so that the probe leaves nothing in the test log.
bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// xmllint's verdict on the files, empty when all are well-formed.
std::string XmlErrors(const TempFolder& folder, const std::vector<std::string>& files) {
  // With --noout the parsed documents are not printed, so only complaints are produced. All files
  // go into one command, and one malformed file is enough to make the status nonzero.
  std::string command = "xmllint --noout";
  for (const auto& file : files) command += " '" + file + "'";
  command += " 2>'" + folder / "xmllint.err" + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(folder / "xmllint.err");
  std::stringstream told;
  told << in.rdbuf();
  // The fixed prefix keeps a failure from reading as success: even if xmllint wrote nothing to its
  // error file, the result is not empty.
  return status == 0 ? std::string() : "xmllint failed:\n" + told.str();
}

// Escaping alone is not enough here: XML 1.0 forbids characters such as #0, #1, #7 and #27 even as
// character references, so they must not reach the output in any form.
TEST(FormSvg, TextsThatWouldBreakTheXmlAreEscaped) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed (scripts/install-deps preview)";
  const FormLayout layout = Lay(
      "object F: TForm\n  Caption = '<b>&amp; \"q\" ''s'#1#7' ]]> --'\n  Font.Name = 'A\"B''C<'\n"
      "  object B: TButton\n    Caption = '</text><x>'#0'&'\n    Width = 50\n    Height = 20\n  end\n"
      "  object L: TListBox\n    Width = 50\n    Height = 50\n    Items.Strings = (\n      '&lt;'#27\n      'x'#200'y')\n"
      "  end\n  object W: TMy<Widget>\n    Width = 9\n    Height = 9\n  end\n  object T: TTimer\n  end\nend\n");
  // Bytes that are not UTF-8 (a binary form's 8-bit strings) and a file name with "--" in it.
  FormLayout broken = layout;
  // Three kinds of invalid UTF-8: a lone Latin-1 byte, an overlong encoding and an encoded
  // surrogate. They are put straight into the layout, so the drawing code meets them whatever
  // reading a form would do to them.
  broken.controls[0].text = "caf\xE9 \xC0\xAF \xED\xA0\x80";
  TempFolder folder;
  const std::string one = folder.Write("one.svg", FormSvg(layout, "a--b-.dfm"));
  const std::string two = folder.Write("two.svg", FormSvg(broken, "x.dfm"));
  EXPECT_EQ(XmlErrors(folder, {one, two}), "");
  const std::string svg = FormSvg(layout, "a--b-.dfm");
  EXPECT_THAT(svg, HasSubstr("&lt;/text&gt;&lt;x&gt;"));
  // The caption already holds the literal text &amp;, so its ampersand is escaped once more and
  // becomes &amp;amp;. Passing it through unchanged would show a bare & instead of what the form
  // says.
  EXPECT_THAT(svg, HasSubstr("&lt;b&gt;&amp;amp; &quot;q&quot; &apos;s"));
  // The file name is written inside an XML comment, where two hyphens in a row are not allowed.
  EXPECT_THAT(svg, Not(HasSubstr("a--b")));
}

TEST(FormSvg, EachControlIsMarkedWithItsComponentAndTheTrayFollowsTheForm) {
  const FormLayout layout = Lay(
      "object F: TForm\n  ClientWidth = 200\n  ClientHeight = 100\n  object P: TPanel\n    Width = 100\n    Height = 50\n"
      "    object B: TButton\n      Caption = 'Go'\n      Width = 50\n      Height = 20\n    end\n  end\n"
      "  object Hid: TButton\n    Visible = False\n    Width = 5\n    Height = 5\n  end\n"
      "  object D: TOpenDialog\n  end\nend\n");
  const std::string svg = FormSvg(layout, "f.dfm");
  // An XML declaration is only valid at the very start of a document, hence position 0 and not
  // just its presence.
  EXPECT_EQ(svg.find("<?xml"), 0u);
  EXPECT_THAT(svg, HasSubstr("\n" + std::string(kPreviewSvgMark) + "f.dfm -->\n"));
  EXPECT_THAT(svg, HasSubstr("data-component=\"1\" data-name=\"P\""));
  EXPECT_THAT(svg, HasSubstr("data-component=\"2\" data-name=\"B\""));
  EXPECT_THAT(svg, HasSubstr(">Go</text>"));
  EXPECT_THAT(svg, Not(HasSubstr("data-name=\"Hid\"")));  // hidden controls are not drawn
  // Components are numbered in the order of the form's text with the form as 0, and hidden ones
  // count too: P is 1, B 2, Hid 3, so D is 4 although Hid is not drawn.
  EXPECT_THAT(svg, HasSubstr("data-component=\"4\" data-name=\"D\" data-class=\"TOpenDialog\""));
  // Parents come before their children, so that children are drawn over them.
  EXPECT_LT(svg.find("data-name=\"P\""), svg.find("data-name=\"B\""));
}

TEST(FormSvg, ATrayOfManyComponentsWrapsIntoRowsAsWideAsTheForm) {
  std::string text = "object F: TForm\n  ClientWidth = 400\n  ClientHeight = 100\n";
  for (int i = 0; i < 30; ++i) text += "  object Timer" + std::to_string(i) + ": TTimer\n  end\n";
  const std::string svg = FormSvg(Lay(text + "end\n"), "f.dfm");
  // 400 of client width plus 8 for the frame: thirty tray entries must not widen the picture.
  EXPECT_THAT(svg, HasSubstr("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"408\""));  // the form and its frame
  EXPECT_THAT(svg, HasSubstr("data-name=\"Timer29\""));
}

TEST(FormSvg, AGroupBoxsFrameRunsThroughItsCaptionOrAlongItsTopWithoutOne) {
  // Returns the start of the frame's rect tag, up to its fill attribute, which is enough to read
  // its y. Without such a frame it returns an empty string, and the checks below fail.
  auto frame = [](const std::string& caption) {
    const std::string svg = FormSvg(Lay("object F: TForm\n  Font.Height = -12\n  object G: TGroupBox\n    Left = 10\n"
                                        "    Top = 20\n    Width = 100\n    Height = 80\n" + caption + "  end\nend\n"),
                                    "f.lfm");
    const std::size_t at = svg.find("fill=\"none\" stroke=\"#DCDCDC\"");
    const std::size_t start = svg.rfind("<rect", at);
    return at == std::string::npos ? std::string() : svg.substr(start, at - start);
  };
  EXPECT_THAT(frame(""), HasSubstr("y=\"20.5\""));
  // The box's Top is 20, so at this font height the caption pushes the frame's top edge down by 7,
  // from 20.5 to 27.5.
  EXPECT_THAT(frame("    Caption = 'G'\n"), HasSubstr("y=\"27.5\""));
}

// A notebook's tabs are drawn over its page once what lies on it is, in a group that marks no
// component, so that each component is marked once.
TEST(FormSvg, ANotebooksTabsLieOverItsPagesAndItIsMarkedOnce) {
  const std::string svg = FormSvg(Lay("object F: TForm\n  object Book: TNotebook\n    Width = 200\n    Height = 100\n"
                                      "    object P1: TPage\n      object B: TButton\n        Caption = 'On it'\n"
                                      "        Width = 50\n        Height = 20\n      end\n    end\n"
                                      "    object P2: TPage\n    end\n  end\nend\n"),
                                  "f.lfm");
  std::size_t marks = 0;
  for (std::size_t at = svg.find("data-name=\"Book\""); at != std::string::npos; at = svg.find("data-name=\"Book\"", at + 1))
    ++marks;
  EXPECT_EQ(marks, 1u);
  // SVG paints in document order, so the tab's text must come later than the button's to lie over
  // it.
  EXPECT_LT(svg.find(">On it</text>"), svg.find(">P1</text>"));
  EXPECT_THAT(svg, HasSubstr(">P2</text>"));
}

TEST(FormSvg, APictureIsEmbeddedAsADataUri) {
  const FormLayout layout = Lay(
      "object F: TForm\n  object I: TImage\n    Width = 10\n    Height = 10\n    Picture.Data = {\n"
      "      0954506E67496D61676589504E470D0A1A0A}\n  end\nend\n");
  // Only the eight bytes of the PNG signature are embedded, without the class name stored before
  // them; eight bytes make twelve base64 characters, the last one padding.
  EXPECT_THAT(FormSvg(layout, "f.dfm"), HasSubstr("href=\"data:image/png;base64,iVBORw0KGgo=\""));
}

TEST(FormSvg, EveryCorpusFormIsDrawnAsWellFormedSvg) {
  if (!std::filesystem::is_directory(QUARLIN_CORPUS)) GTEST_SKIP() << "no corpus at " << QUARLIN_CORPUS;
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed (scripts/install-deps preview)";
  TempFolder folder;
  std::vector<std::string> files;
  for (const std::string& name : CorpusFormNames()) {
    FormLayout layout;
    try {
      layout = LayOutFormFile(ReadWholeFile(CorpusPath(name)));
    } catch (const EFormFileError&) {
      // Only this exception is skipped; another one thrown while laying out a form fails the test.
      continue;  // not a form the converter reads either
    }
    files.push_back(folder.Write(name + ".svg", FormSvg(layout, name)));
  }
  // Keeps the test from passing on nothing: with no files drawn, or most of them skipped, the XML
  // check alone would say little.
  EXPECT_GT(files.size(), 80u);
  EXPECT_EQ(XmlErrors(folder, files), "");
}

}  // namespace
}  // namespace quarlin::testing
