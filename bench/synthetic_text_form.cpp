/*
 * Builds the whole form text in one growing string, with the line ends already in it. Panels
 * follow each other under the main form, and each is filled with up to nine children whose kind
 * goes round in fours. The text depends only on the number of components, so timings of different
 * runs are about the same input.
 */
#include "bench/synthetic_text_form.h"

namespace quarlin::bench {

std::string SyntheticTextForm(int components) {
  std::string form =
      "object MainForm: TMainForm\n  Left = 192\n  Top = 107\n  Caption = 'Synthetic'\n  ClientHeight = 600\n"
      "  ClientWidth = 800\n  Font.Charset = DEFAULT_CHARSET\n  TextHeight = 13\n";
  // Counts panels and children together: 100,000 components are 10,000 panels with nine children
  // each. As a child's number is taken from this count, no two children share a name.
  int made = 0;
  for (int panel = 0; made < components; ++panel) {
    const std::string p = std::to_string(panel);
    form += "  object Panel" + p + ": TPanel\n    Left = 8\n    Top = " + p +
            "\n    Width = 700\n    Height = 90\n    Align = alTop\n    TabOrder = " + p + "\n";
    ++made;
    for (int child = 0; child < 9 && made < components; ++child, ++made) {
      const std::string n = std::to_string(made);
      const std::string c = std::to_string(child);
      // The position lines each child starts with, whatever its kind; children stand 40 apart,
      // from 8 for the first to 328 for the ninth.
      const std::string left = "      Left = " + std::to_string(8 + child * 40) + "\n      Top = 8\n";
      switch (child % 4) {
        case 0:
          form += "    object Button" + n + ": TButton\n" + left + "      Width = 75\n      Height = 25\n" +
                  "      Caption = 'Button " + n + "'\n      TabOrder = " + c + "\n      OnClick = ButtonClick\n    end\n";
          break;
        case 1:
          // Labels get no TabOrder line, unlike the other three kinds. The apostrophe is given as
          // #39 between two quoted pieces.
          form += "    object Label" + n + ": TLabel\n" + left + "      Width = 75\n      Height = 13\n" +
                  "      Caption = 'It'#39's label " + n + "'\n      Font.Style = [fsBold]\n    end\n";
          break;
        case 2:
          form += "    object Memo" + n + ": TMemo\n" + left + "      Width = 185\n      Height = 89\n" +
                  "      Lines.Strings = (\n        'First line'\n        'Second line')\n      TabOrder = " + c +
                  "\n    end\n";
          break;
        default:
          form += "    object ListBox" + n + ": TListBox\n" + left + "      Width = 121\n      Height = 97\n" +
                  "      ItemHeight = 13\n      Items.Strings = (\n        'Red'\n        'Green'\n        'Blue')\n" +
                  "      TabOrder = " + c + "\n    end\n";
          break;
      }
    }
    // Closes the panel only after its children, which is what nests them in it.
    form += "  end\n";
  }
  form += "end\n";
  return form;
}

}  // namespace quarlin::bench
