/*
 * Makes form text as a list of lines without line ends, the same for the same arguments.
 * SyntheticForm writes a main form with panels of up to nine children, and BinaryPropertyLines
 * writes one hex property that a caller can put inside an object of its own. Neither keeps state
 * between calls, and the caller owns the returned lines.
 */
#include "bench/synthetic_forms.h"

namespace quarlin::bench {

std::vector<std::string> SyntheticForm(int components) {
  std::vector<std::string> lines = {"object MainForm: TMainForm", "  Left = 192", "  Top = 107",
                                    "  Caption = 'Synthetic'", "  TextHeight = 13"};
  // Panels count as components, the main form does not; the inner loop tests the limit as well, so
  // the last panel may have fewer than nine children, or none.
  int made = 0;
  for (int panel = 0; made < components; ++panel) {
    const std::string p = std::to_string(panel);
    lines.push_back("  object Panel" + p + ": TPanel");
    lines.push_back("    Left = 8");
    lines.push_back("    Align = alTop");
    ++made;
    for (int child = 0; child < 9 && made < components; ++child, ++made) {
      const std::string n = std::to_string(made);
      switch (child % 4) {
        case 0:
          lines.push_back("    object Button" + n + ": TButton");
          lines.push_back("      Caption = 'Button " + n + "'");
          lines.push_back("      OnClick = ButtonClick");
          break;
        case 1:
          lines.push_back("    object Label" + n + ": TLabel");
          // An apostrophe cannot stand bare inside a quoted string, so it is written as character
          // code 39 between two quoted pieces.
          lines.push_back("      Caption = 'It'#39's label " + n + "'");
          break;
        case 2:
          lines.push_back("    object Memo" + n + ": TMemo");
          lines.push_back("      Lines.Strings = (");
          lines.push_back("        'First line'");
          lines.push_back("        'Second line')");
          break;
        default:
          lines.push_back("    object ListBox" + n + ": TListBox");
          lines.push_back("      Items.Strings = (");
          lines.push_back("        'Red'");
          lines.push_back("        'Green'");
          lines.push_back("        'Blue')");
          break;
      }
      // The cases leave the object open; its position and its end line are shared by the four
      // kinds.
      lines.push_back("      Left = " + std::to_string(8 + child * 40));
      lines.push_back("      Top = 8");
      lines.push_back("    end");
    }
    lines.push_back("  end");
  }
  // Keep this the last line: the benchmarks pop it to append further objects, then put it back.
  lines.push_back("end");
  return lines;
}

std::vector<std::string> BinaryPropertyLines(const std::string& path, std::size_t bytes, int indent) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string lead(static_cast<std::size_t>(indent), ' ');
  std::vector<std::string> lines = {lead + path + " = {"};
  std::string line = lead + "  ";
  for (std::size_t i = 0; i < bytes; ++i) {
    // The bytes run 03, 0A, 11 and so on, repeating after 256.
    const unsigned value = static_cast<unsigned>((i * 7 + 3) & 0xFF);
    line += kHex[value >> 4];
    line += kHex[value & 15];
    // A full line is not pushed when it is the last, so that the closing brace can join it: 64
    // bytes give two lines of digits, not a third with only the brace.
    if ((i + 1) % 32 == 0 && i + 1 < bytes) {
      lines.push_back(line);
      line = lead + "  ";
    }
  }
  lines.push_back(line + "}");
  return lines;
}

}  // namespace quarlin::bench
