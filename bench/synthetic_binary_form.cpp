/*
 * Builds a form by driving a BinaryFormWriter through nested begin and end calls, then takes the
 * finished file from it as one string. The small helpers each write one whole property, so the
 * main loop mostly deals with objects. Panels are opened one after another directly under the main
 * form and filled with up to nine children, until the wanted number of components is reached. The
 * same arguments give the same form, which keeps runs comparable.
 */
#include "bench/synthetic_binary_form.h"

#include "binary_form_writer.h"

namespace quarlin::bench {

namespace {

void Int(FormSink& s, std::string_view path, std::int64_t value) {
  s.BeginProperty(path);
  s.IntegerValue(value);
  s.EndProperty();
}
void Ident(FormSink& s, std::string_view path, std::string_view value) {
  s.BeginProperty(path);
  s.IdentifierValue(value);
  s.EndProperty();
}
void Str(FormSink& s, std::string_view path, std::string_view value) {
  s.BeginProperty(path);
  s.StringValue(value);
  s.EndProperty();
}

void Font(FormSink& s) {
  Ident(s, "Font.Charset", "DEFAULT_CHARSET");
  Ident(s, "Font.Color", "clWindowText");
  Int(s, "Font.Height", -13);
  Str(s, "Font.Name", "MS Sans Serif");
  s.BeginProperty("Font.Style");
  s.BeginSet();
  s.SetMember("fsBold");
  s.EndSet();
  s.EndProperty();
}

void Lines(FormSink& s, std::string_view path, std::initializer_list<std::string_view> items) {
  s.BeginProperty(path);
  s.BeginList();
  for (const auto item : items) s.StringValue(item);
  s.EndList();
  s.EndProperty();
}

}  // namespace

std::string SyntheticBinaryForm(int components, int glyphs, std::size_t glyphBytes) {
  testing::BinaryFormWriter s;
  s.BeginObject("TMainForm", "MainForm", ObjectKind::Plain);
  Int(s, "Left", 192);
  Int(s, "Top", 107);
  Str(s, "Caption", "Synthetic");
  Font(s);
  Int(s, "TextHeight", 13);
  std::string glyph(glyphBytes, '\0');
  // 131 is odd, so each full block of 256 bytes holds every byte value once; the second term
  // shifts each block by 7 more, so neighbouring blocks differ: byte 0 is 0, byte 256 is 7.
  for (std::size_t i = 0; i < glyphBytes; ++i) glyph[i] = static_cast<char>((i * 131 + (i >> 8) * 7) & 0xFF);
  // The glyphs go to evenly spread buttons.
  const int glyphEvery = glyphs > 0 ? components / glyphs : components + 1;
  // Counts panels and children but not the main form, and numbers the children too. With 12
  // components, Panel0 and its nine children make 10, then Panel1 and Button11 complete the count.
  int made = 0;
  int glyphsMade = 0;
  for (int panel = 0; made < components; ++panel) {
    s.BeginObject("TPanel", "Panel" + std::to_string(panel), ObjectKind::Plain);
    Int(s, "Left", 8);
    Ident(s, "Align", "alTop");
    s.BeginProperty("ParentFont");
    s.BooleanValue(false);
    s.EndProperty();
    ++made;
    for (int child = 0; child < 9 && made < components; ++child, ++made) {
      const std::string n = std::to_string(made);
      switch (child % 4) {
        case 0:
          s.BeginObject("TSpeedButton", "Button" + n, ObjectKind::Plain);
          Str(s, "Caption", "Button " + n);
          Ident(s, "OnClick", "ButtonClick");
          // A button takes the next glyph once `made` has reached that glyph's share. With 1000
          // components and 10 glyphs the step is 100: Button1 gets the first, Button101 the
          // second. With no glyphs the first test fails and no division is done.
          if (glyphsMade < glyphs && made / glyphEvery >= glyphsMade) {
            s.BeginProperty("Glyph.Data");
            s.BinaryValue(glyph);
            s.EndProperty();
            ++glyphsMade;
          }
          break;
        case 1:
          s.BeginObject("TLabel", "Label" + n, ObjectKind::Plain);
          Str(s, "Caption", "It's label " + n);
          Font(s);
          break;
        case 2:
          s.BeginObject("TMemo", "Memo" + n, ObjectKind::Plain);
          Lines(s, "Lines.Strings", {"First line", "Second line\twith a tab"});
          break;
        default:
          s.BeginObject("TListBox", "ListBox" + n, ObjectKind::Plain);
          Lines(s, "Items.Strings", {"Red", "Green", "Blue"});
          break;
      }
      // Each case above leaves its object open, so these common properties land in it before
      // EndObject closes it.
      Int(s, "Left", 8 + child * 40);
      Int(s, "Top", 8);
      Int(s, "Width", 75);
      Int(s, "Height", 25);
      Int(s, "TabOrder", child);
      s.EndObject();
    }
    s.EndObject();
  }
  s.EndObject();
  return s.FormFile("TMAINFORM");
}

}  // namespace quarlin::bench
