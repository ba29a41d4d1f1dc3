/*
 * Turns a laid-out form into one SVG text. FormSvg wraps the layout in a Drawing, and Draw appends
 * to a single string in paint order: the window with its bars, the client area with the controls
 * in layout order, then the tray below. Control chooses shapes by the control's look and builds
 * them mainly from Rect, Edged and Text. SVG paints later elements over earlier ones, so the order
 * of the calls is the stacking order. Names, captions and other text from the form go through
 * XmlEscape on their way into the markup.
 */
#include "preview/form_svg.h"

#include <algorithm>
#include <cstdio>

namespace quarlin {

namespace {

// The number of bytes of the UTF-8 sequence at `at`, 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // Bytes are read as unsigned because a plain char may be negative, which would upset the
  // comparisons and shifts below. The caller guarantees that `at` lies inside the text.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  // The leading bits give the length: 110 starts two bytes, 1110 three, 11110 four. A continuation
  // byte or 0xF8 and above gives 0. For example 0xE2 >> 4 is 14, so three bytes.
  std::size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
  // This check must come before the loop, which reads up to at + length - 1.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII characters, which UTF-8 forbids.
  if (length == 2 && first < 0xC2) return 0;
  if (length == 3) {
    const unsigned code = ((first & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu);
    // Refuses overlong forms, UTF-16 surrogates, and U+FFFE and U+FFFF, which decode properly but
    // are not XML 1.0 characters.
    if (code < 0x800 || (code >= 0xD800 && code < 0xE000) || code == 0xFFFE || code == 0xFFFF) return 0;
  }
  if (length == 4) {
    // The last two bytes are left out since both limits fall on multiples of 0x1000, so the low 12
    // bits cannot change the outcome. F4 8F gives 0x10F000 and passes; F4 90 gives 0x110000 and
    // fails.
    const unsigned code = ((first & 0x07u) << 18) | ((byte(at + 1) & 0x3Fu) << 12);
    if (code < 0x10000 || code > 0x10FFFF) return 0;
  }
  return length;
}

// Reads the colour as 0xRRGGBB, so 0x0078D7 becomes #0078D7. The mask drops higher bits and so
// keeps the result to six digits, which with the # and the final zero fill the buffer exactly.
std::string Color(LayoutColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  return text;
}

// A darker or lighter shade for bevels.
LayoutColor Shade(LayoutColor color, int percent) {
  // Works on one channel at a time and puts it back at its own shift, so that rounding in one
  // channel cannot carry into the next.
  auto part = [&](int shift) {
    const int value = static_cast<int>((color >> shift) & 0xFF);
    // A negative percent scales towards black, a positive one moves the channel that share of the
    // way to white. With -4, 240 becomes 240 * 96 / 100 = 230.
    const int shaded = percent < 0 ? value * (100 + percent) / 100 : value + (255 - value) * percent / 100;
    return static_cast<LayoutColor>(std::clamp(shaded, 0, 255)) << shift;
  };
  return part(16) | part(8) | part(0);
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size, not i < size - 2, because the unsigned subtraction would wrap for
  // inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One or two bytes are left over. They are padded with zero bits, and = stands for each missing
  // byte: the single byte 0x41 gives the indices 16 and 16, hence QQ==.
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Keeps a reference to the layout, not a copy, so the layout must outlive the object. The drawing
// methods return nothing and append to out_, which Draw starts afresh and hands over at the end.
class Drawing {
 public:
  explicit Drawing(const FormLayout& layout) : layout_(layout) {}
  std::string Draw(std::string_view source);

 private:
  void Rect(int x, int y, int w, int h, LayoutColor fill, const char* stroke = nullptr, const char* extra = "");
  void Raised(const LayoutRect& r, LayoutColor face);
  void Sunken(const LayoutRect& r, LayoutColor face);
  void Edged(const LayoutRect& r, LayoutColor face, const char* topLeft, const char* bottomRight);
  void Text(int x, int y, std::string_view text, const LayoutFont& font, const char* anchor = "start",
            const char* extra = "");
  void Control(const LayoutControl& control, int index);
  void Tray(int top, int rowWidth);
  std::string FontAttributes(const LayoutFont& font) const;

  const FormLayout& layout_;
  std::string out_;
};

void Drawing::Rect(int x, int y, int w, int h, LayoutColor fill, const char* stroke, const char* extra) {
  // Sizes below zero are an error in SVG, so they are raised to 0 here and callers may subtract
  // margins freely.
  out_ += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
          std::to_string(std::max(0, w)) + "\" height=\"" + std::to_string(std::max(0, h)) + "\" fill=\"" + Color(fill) +
          "\"";
  if (stroke) out_ += std::string(" stroke=\"") + stroke + "\"";
  // `stroke` and `extra` go out unescaped, so they have to be markup-ready; `extra` needs its own
  // leading blank to stay apart from the attribute before it.
  out_ += extra;
  out_ += "/>\n";
}

// A box with its top and left edges in one colour and its bottom and right edges in another.
void Drawing::Edged(const LayoutRect& r, LayoutColor face, const char* topLeft, const char* bottomRight) {
  // The face goes first, as it would otherwise cover the inner half of the edge lines.
  Rect(r.left, r.top, r.width, r.height, face);
  // A stroke one pixel wide is centred on its path, so the half pixel makes it fill one pixel row
  // or column instead of blurring over two. With left 10 and Right() 30 the lines stand at 10.5
  // and 29.5.
  const std::string x0 = std::to_string(r.left) + ".5", y0 = std::to_string(r.top) + ".5";
  const std::string x1 = std::to_string(r.Right() - 1) + ".5", y1 = std::to_string(r.Bottom() - 1) + ".5";
  // Both paths run from the bottom left corner to the top right one, this one by way of the top
  // left, the next by way of the bottom right. The second is drawn over the first where they meet
  // at those two corners.
  out_ += "<path d=\"M" + x0 + " " + y1 + "V" + y0 + "H" + x1 + "\" fill=\"none\" stroke=\"" + topLeft + "\"/>\n";
  out_ += "<path d=\"M" + x0 + " " + y1 + "H" + x1 + "V" + y0 + "\" fill=\"none\" stroke=\"" + bottomRight + "\"/>\n";
}

// A raised 3D edge: light at the top left, dark at the bottom right.
void Drawing::Raised(const LayoutRect& r, LayoutColor face) { Edged(r, face, "#FFFFFF", "#A0A0A0"); }

// A sunken edge, as an edit's or list's box.
void Drawing::Sunken(const LayoutRect& r, LayoutColor face) { Edged(r, face, "#A0A0A0", "#FFFFFF"); }

std::string Drawing::FontAttributes(const LayoutFont& font) const {
  std::string family = XmlEscape(font.name);
  // A quote inside the family's name would end the CSS string.
  std::replace(family.begin(), family.end(), '\'', ' ');
  // The generic fallbacks keep text readable where the form's font is not installed. A height of
  // zero or less becomes 1 pixel, since a negative font size is invalid.
  std::string attributes = " font-family=\"'" + family + "', Tahoma, 'DejaVu Sans', sans-serif\" font-size=\"" +
                           std::to_string(std::max(1, font.height)) + "px\"";
  if (font.bold) attributes += " font-weight=\"bold\"";
  if (font.italic) attributes += " font-style=\"italic\"";
  // Both decorations have to share one attribute, as XML forbids repeating an attribute on an
  // element.
  if (font.underline || font.strikeOut)
    attributes += std::string(" text-decoration=\"") + (font.underline ? "underline" : "") +
                  (font.underline && font.strikeOut ? " " : "") + (font.strikeOut ? "line-through" : "") + "\"";
  attributes += " fill=\"" + Color(font.color) + "\"";
  return attributes;
}

// One line of text with its baseline at y.
void Drawing::Text(int x, int y, std::string_view text, const LayoutFont& font, const char* anchor, const char* extra) {
  // Empty text leaves no element behind, so callers pass captions without checking them first.
  if (text.empty()) return;
  // xml:space keeps leading and repeated blanks, which SVG would otherwise collapse.
  out_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" + FontAttributes(font) +
          " text-anchor=\"" + anchor + "\" xml:space=\"preserve\"" + extra + ">" + XmlEscape(text) + "</text>\n";
}

// The first line of a text that may hold several.
std::string_view FirstLine(std::string_view text) {
  // Either kind of line break ends the line, and a text that starts with one gives an empty view.
  // The result points into `text`.
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

// The result has at least one entry, even for empty text, and a final line break yields an empty
// last line: "a\r\n" gives "a" and "". The views point into the caller's text, which must outlive
// them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR followed by LF counts as one break; taking them singly would add an empty line between
    // any two lines of such text.
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

// `text` broken into lines of at most `width` pixels, at blanks where it can be, each character
// taken as wide as an average one of the font.
std::vector<std::string> Wrapped(std::string_view text, int width, int fontHeight) {
  // An average character is taken as 55 percent of the font height: a width of 110 at height 10
  // fits 11000 / 550 = 20 characters. The inner maximum prevents a division by zero, the outer one
  // lets at least one character fit.
  const std::size_t fits = static_cast<std::size_t>(std::max(1, width * 100 / std::max(1, fontHeight * 55)));
  std::vector<std::string> lines;
  for (std::string_view paragraph : SplitLines(text)) {
    std::string line;
    std::size_t length = 0;  // in characters, not bytes
    while (!paragraph.empty()) {
      const std::size_t blank = paragraph.find(' ');
      // Without a blank, `blank` is npos and the word is all that remains. Repeated blanks yield
      // empty words, which still add their blank inside a line but vanish at its start.
      const std::string_view word = paragraph.substr(0, blank);
      paragraph.remove_prefix(blank == std::string_view::npos ? paragraph.size() : blank + 1);
      std::size_t wordLength = 0;
      // UTF-8 continuation bytes are not counted, so an accented letter stored in two bytes counts
      // once.
      for (char ch : word) wordLength += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      // The 1 is the joining blank. With room for 5, "ab cd" fits as 2 + 1 + 2, and "ef" starts a
      // new line. On an empty line the test is skipped, so a word longer than the width stands
      // alone, unbroken, and no empty line precedes it.
      if (length > 0 && length + 1 + wordLength > fits) {
        lines.push_back(std::move(line));
        // A moved-from string has unspecified contents, so it must be cleared before it is filled
        // again.
        line.clear();
        length = 0;
      }
      if (length > 0) line += ' ', ++length;
      line += word;
      length += wordLength;
    }
    // Runs for an empty paragraph too, which keeps blank lines in the text.
    lines.push_back(std::move(line));
  }
  return lines;
}

void Drawing::Control(const LayoutControl& c, int index) {
  const LayoutRect& r = c.rect;
  // Centres one line vertically, taking three quarters of the font height as the part above the
  // baseline. A 21 pixel control with a 12 pixel font gets (21 + 9) / 2 = 15 pixels below its top.
  const int baseline = r.top + (r.height + c.font.height * 3 / 4) / 2;
  const int lineHeight = c.font.height + c.font.height / 4 + 2;
  // The anchor and anchorX belong together: SVG places the start, middle or end of the text at
  // that x, so no text needs measuring.
  const char* anchor = c.alignment == TextAlignment::Center ? "middle" : c.alignment == TextAlignment::Right ? "end" : "start";
  const int anchorX = c.alignment == TextAlignment::Center ? r.left + r.width / 2
                      : c.alignment == TextAlignment::Right ? r.Right() - 2
                                                            : r.left + 2;
  out_ += "<g data-component=\"" + std::to_string(c.component) + "\" data-name=\"" + XmlEscape(c.name) +
          "\" data-class=\"" + XmlEscape(c.className) + "\"";
  // A control that sizes itself to its text shows all of it, as far as its parent lets it.
  LayoutRect clip = c.visible;
  if (c.sizedByText && (c.look == ControlLook::Label || c.look == ControlLook::CheckBox ||
                        c.look == ControlLook::RadioButton))
    clip = c.parent >= 0 ? layout_.controls[static_cast<std::size_t>(c.parent)].visible
                         : LayoutRect{0, 0, layout_.clientWidth, layout_.clientHeight};
  // A control with nothing visible is still written out, only not displayed, so its data
  // attributes remain in the document. It gets no clip path, and so must not refer to one.
  if (c.visible.Empty()) out_ += " display=\"none\"";
  else
    out_ += " clip-path=\"url(#clip" + std::to_string(index) + ")\"";
  out_ += ">\n";
  // The id uses the control's index in the layout, which makes it unique and matches the reference
  // written on the group above.
  if (!c.visible.Empty())
    out_ += "<clipPath id=\"clip" + std::to_string(index) + "\"><rect x=\"" + std::to_string(clip.left) + "\" y=\"" +
            std::to_string(clip.top) + "\" width=\"" + std::to_string(clip.width) + "\" height=\"" +
            std::to_string(clip.height) + "\"/></clipPath>\n";
  switch (c.look) {
    case ControlLook::Button:
      // A button that has the form's own colour gets the standard light grey face, so that it
      // stands out from the form; another colour is kept.
      Raised(r, c.color == layout_.color ? 0xE1E1E1 : c.color);
      Text(r.left + r.width / 2, baseline, FirstLine(c.text), c.font, "middle");
      break;
    case ControlLook::Edit:
      Sunken(r, c.color);
      Text(r.left + 4, baseline, FirstLine(c.text), c.font);
      break;
    case ControlLook::Label: {
      // A label in the form's colour paints no background, which leaves whatever lies under it
      // showing.
      if (c.color != layout_.color) Rect(r.left, r.top, r.width, r.height, c.color);
      int y = r.top + c.font.height;
      // Unwrapped lines are copied into strings because both branches need the same type as
      // Wrapped returns.
      const std::vector<std::string> lines =
          c.wordWrap ? Wrapped(c.text, r.width, c.font.height)
                     : [&] {
                         std::vector<std::string> plain;
                         for (std::string_view line : SplitLines(c.text)) plain.emplace_back(line);
                         return plain;
                       }();
      for (const std::string& line : lines) {
        // Left-aligned text starts right at the edge, without the 2 pixel inset that anchorX has
        // for the other looks.
        Text(c.alignment == TextAlignment::Left ? r.left : anchorX, y, line, c.font, anchor);
        y += lineHeight;
      }
      break;
    }
    case ControlLook::CheckBox:
    case ControlLook::RadioButton: {
      const int box = 13, top = r.top + (r.height - box) / 2;
      if (c.look == ControlLook::CheckBox) {
        Rect(r.left, top, box, box, 0xFFFFFF, "#333333");
        if (c.checked)
          out_ += "<path d=\"M" + std::to_string(r.left + 3) + " " + std::to_string(top + 6) + "l3 3l5 -6\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n";
      } else {
        // Centre 6.5 with radius 6 keeps the ring inside the same 13 pixel square that the check
        // box fills.
        out_ += "<circle cx=\"" + std::to_string(r.left + 6) + ".5\" cy=\"" + std::to_string(top + 6) +
                ".5\" r=\"6\" fill=\"#FFFFFF\" stroke=\"#333333\"/>\n";
        if (c.checked)
          out_ += "<circle cx=\"" + std::to_string(r.left + 6) + ".5\" cy=\"" + std::to_string(top + 6) +
                  ".5\" r=\"3\" fill=\"#000000\"/>\n";
      }
      Text(r.left + box + 4, baseline, FirstLine(c.text), c.font);
      break;
    }
    case ControlLook::GroupBox: {
      Rect(r.left, r.top, r.width, r.height, c.color);
      // The frame runs through the middle of its caption, along its top without one.
      const int frameTop = FirstLine(c.text).empty() ? r.top : r.top + c.font.height / 2 + 1;
      out_ += "<rect x=\"" + std::to_string(r.left) + ".5\" y=\"" + std::to_string(frameTop) + ".5\" width=\"" +
              std::to_string(std::max(0, r.width - 1)) + "\" height=\"" + std::to_string(std::max(0, r.Bottom() - frameTop - 1)) +
              "\" fill=\"none\" stroke=\"#DCDCDC\"/>\n";
      const std::string_view caption = FirstLine(c.text);
      // The caption's background covers the frame line drawn just before, which makes the gap
      // around the text. Its width is an estimate from the byte count: 7 bytes at height 12 give
      // 50 + 4 = 54 pixels, limited so that the frame's corners stay whole.
      if (!caption.empty()) {
        const int width = static_cast<int>(caption.size()) * c.font.height * 6 / 10 + 4;
        Rect(r.left + 6, r.top, std::min(width, std::max(0, r.width - 12)), c.font.height + 2, c.color);
        Text(r.left + 8, r.top + c.font.height, caption, c.font);
      }
      // A radio group's items, one a row in the client area.
      if (!c.items.empty()) {
        const int rows = static_cast<int>(c.items.size());
        const int itemTop = r.top + c.font.height + 4;
        // The rows share the height left under the caption. `rows` cannot be 0 here because of the
        // test above, and the step stays at least 1 in a box too low for its items. With top 0,
        // bottom 105, font height 13 and three items, the step is (105 - 17 - 4) / 3 = 28.
        const int step = std::max(1, (r.Bottom() - itemTop - 4) / rows);
        for (int i = 0; i < rows; ++i) {
          const int cy = itemTop + i * step + step / 2;
          out_ += "<circle cx=\"" + std::to_string(r.left + 14) + ".5\" cy=\"" + std::to_string(cy) +
                  ".5\" r=\"6\" fill=\"#FFFFFF\" stroke=\"#333333\"/>\n";
          // An itemIndex outside the list, such as -1, simply marks no item.
          if (i == c.itemIndex)
            out_ += "<circle cx=\"" + std::to_string(r.left + 14) + ".5\" cy=\"" + std::to_string(cy) +
                    ".5\" r=\"3\" fill=\"#000000\"/>\n";
          Text(r.left + 25, cy + c.font.height * 3 / 8, c.items[static_cast<std::size_t>(i)], c.font);
        }
      }
      break;
    }
    case ControlLook::Panel:
      Raised(r, c.color);
      Text(anchorX, baseline, FirstLine(c.text), c.font, anchor);
      break;
    case ControlLook::ListBox:
    case ControlLook::Memo: {
      Sunken(r, c.color);
      int y = r.top + 2 + c.font.height;
      // Stops at the first line whose top is at or below the box's bottom, so a long list adds no
      // unseen elements. A line that is partly inside is still written and cut by the clip path.
      for (std::size_t i = 0; i < c.items.size() && y - c.font.height < r.Bottom(); ++i) {
        if (c.look == ControlLook::ListBox && static_cast<int>(i) == c.itemIndex) {
          Rect(r.left + 2, y - c.font.height, r.width - 4, lineHeight, 0x0078D7);
          // The font is copied so that the white colour applies to the selected line alone.
          LayoutFont selected = c.font;
          selected.color = 0xFFFFFF;
          Text(r.left + 4, y, c.items[i], selected);
        } else {
          Text(r.left + 4, y, c.items[i], c.font);
        }
        y += lineHeight;
      }
      break;
    }
    case ControlLook::ComboBox: {
      Sunken(r, c.color);
      // In a narrow box the button takes at most half the width, leaving room for the text.
      const int arrow = std::min(17, r.width / 2);
      Raised({r.Right() - arrow - 2, r.top + 2, arrow, std::max(0, r.height - 4)}, 0xE1E1E1);
      const int cx = r.Right() - 2 - arrow / 2, cy = r.top + r.height / 2;
      out_ += "<path d=\"M" + std::to_string(cx - 4) + " " + std::to_string(cy - 2) + "h8l-4 4z\" fill=\"#000000\"/>\n";
      std::string_view text = c.text;
      // The control's own text wins; only when it is empty does the chosen item stand in. The sign
      // is tested before the cast, which would turn -1 into a huge index.
      if (text.empty() && c.itemIndex >= 0 && static_cast<std::size_t>(c.itemIndex) < c.items.size())
        text = c.items[static_cast<std::size_t>(c.itemIndex)];
      Text(r.left + 4, baseline, FirstLine(text), c.font);
      break;
    }
    case ControlLook::Grid: {
      Sunken(r, c.color);
      int y = r.top + 2;
      // Both loops also end at the box's edge, so a grid with very many rows or columns writes
      // only the cells that can show.
      for (int row = 0; row < c.rows && y < r.Bottom(); ++row) {
        int x = r.left + 2;
        for (int column = 0; column < c.columns && x < r.Right(); ++column) {
          const bool fixed = row < c.fixedRows || column < c.fixedColumns;
          Rect(x, y, c.cellWidth, c.cellHeight, fixed ? 0xF0F0F0 : c.color, "#C0C0C0", " stroke-width=\"1\"");
          // The extra pixel leaves room for the line between cells.
          x += c.cellWidth + 1;
        }
        y += c.cellHeight + 1;
      }
      break;
    }
    case ControlLook::Image:
      if (c.pictureFormat != PictureFormat::None && !c.picture.empty()) {
        // Indexed by the numeric value of PictureFormat, so the order must follow that enum. The
        // empty first entry is for None, which the condition above keeps out.
        static const char* const types[] = {"", "image/bmp", "image/x-icon", "image/png", "image/jpeg"};
        // The picture is embedded as a data URI, so the SVG needs no other file. It is scaled to
        // fit with its proportions kept and sits at the top left.
        out_ += "<image x=\"" + std::to_string(r.left) + "\" y=\"" + std::to_string(r.top) + "\" width=\"" +
                std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) +
                "\" preserveAspectRatio=\"xMinYMin meet\" href=\"data:" + types[static_cast<int>(c.pictureFormat)] +
                ";base64," + Base64(c.picture) + "\"/>\n";
      } else {
        out_ += "<rect x=\"" + std::to_string(r.left) + ".5\" y=\"" + std::to_string(r.top) + ".5\" width=\"" +
                std::to_string(std::max(0, r.width - 1)) + "\" height=\"" + std::to_string(std::max(0, r.height - 1)) +
                "\" fill=\"none\" stroke=\"#808080\" stroke-dasharray=\"3 2\"/>\n";
      }
      break;
    case ControlLook::PageControl: {
      // The tabs are as high as the layout made the row above the pages.
      int tabHeight = c.font.height + 8;
      // The first tab sheet that belongs to this control tells where the pages begin. The search
      // starts behind the control's own index, so it relies on children following their parent in
      // the layout. Without a sheet the height from the font stands.
      for (std::size_t k = static_cast<std::size_t>(index) + 1; k < layout_.controls.size(); ++k)
        if (layout_.controls[k].parent == index && layout_.controls[k].look == ControlLook::TabSheet) {
          tabHeight = std::max(4, layout_.controls[k].rect.top - r.top - 2);
          break;
        }
      // The page body is drawn before the tabs because they overlap its top edge.
      Raised({r.left, r.top + tabHeight, r.width, std::max(0, r.height - tabHeight)}, c.color);
      int x = r.left + 2;
      for (std::size_t i = 0; i < c.tabs.size(); ++i) {
        const int width = static_cast<int>(c.tabs[i].size()) * c.font.height * 55 / 100 + 12;
        const bool active = static_cast<int>(i) == c.activeTab;
        // The active tab starts 2 pixels higher, yet both kinds end on the page's top row: with a
        // tabHeight of 24 the active one covers 0 to 25 and the others 2 to 25. Inactive tabs are
        // also 4 percent darker.
        Raised({x, r.top + (active ? 0 : 2), width, tabHeight - (active ? -1 : 1)}, active ? c.color : Shade(c.color, -4));
        Text(x + width / 2, r.top + tabHeight / 2 + c.font.height * 3 / 8 + 1, c.tabs[i], c.font, "middle");
        x += width;
      }
      break;
    }
    case ControlLook::TabSheet:
      Rect(r.left, r.top, r.width, r.height, c.color);
      break;
    case ControlLook::ScrollBox:
      Sunken(r, c.color);
      break;
    case ControlLook::Bevel: {
      // The names fit the lowered case; otherwise the two colours change places, which turns the
      // groove into a ridge.
      const char* dark = c.lowered ? "#A0A0A0" : "#FFFFFF";
      const char* light = c.lowered ? "#FFFFFF" : "#A0A0A0";
      auto line = [&](int x0, int y0, int x1, int y1, const char* color) {
        out_ += "<path d=\"M" + std::to_string(x0) + ".5 " + std::to_string(y0) + ".5L" + std::to_string(x1) + ".5 " +
                std::to_string(y1) + ".5\" stroke=\"" + color + "\"/>\n";
      };
      const int x0 = r.left, y0 = r.top, x1 = r.Right() - 1, y1 = r.Bottom() - 1;
      // Shapes 0 and 1 draw all four sides, 2 to 5 a pair of adjacent lines along the top, bottom,
      // left or right. Other values draw nothing.
      switch (c.shape) {
        case 0:
        case 1:
          line(x0, y0, x1, y0, dark), line(x0, y0, x0, y1, dark);
          line(x0, y1, x1, y1, light), line(x1, y0, x1, y1, light);
          break;
        case 2: line(x0, y0, x1, y0, dark), line(x0, y0 + 1, x1, y0 + 1, light); break;
        case 3: line(x0, y1 - 1, x1, y1 - 1, dark), line(x0, y1, x1, y1, light); break;
        case 4: line(x0, y0, x0, y1, dark), line(x0 + 1, y0, x0 + 1, y1, light); break;
        case 5: line(x1 - 1, y0, x1 - 1, y1, dark), line(x1, y0, x1, y1, light); break;
        default: break;
      }
      break;
    }
    case ControlLook::Shape: {
      const std::string fill = Color(c.brushColor), stroke = Color(c.penColor);
      // Shape 1 is an ellipse, placed at the top left corner and moved by its radii to fill the
      // box. Shape 2 is a rectangle with rounded corners, and every other value falls back to a
      // plain rectangle.
      if (c.shape == 1)
        out_ += "<ellipse cx=\"" + std::to_string(r.left) + "\" cy=\"" + std::to_string(r.top) + "\" rx=\"" +
                std::to_string(r.width / 2) + "\" ry=\"" + std::to_string(r.height / 2) + "\" transform=\"translate(" +
                std::to_string(r.width / 2) + " " + std::to_string(r.height / 2) + ")\" fill=\"" + fill +
                "\" stroke=\"" + stroke + "\"/>\n";
      else
        out_ += "<rect x=\"" + std::to_string(r.left) + ".5\" y=\"" + std::to_string(r.top) + ".5\" width=\"" +
                std::to_string(std::max(0, r.width - 1)) + "\" height=\"" + std::to_string(std::max(0, r.height - 1)) +
                (c.shape == 2 ? "\" rx=\"8" : "") + "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\"/>\n";
      break;
    }
    case ControlLook::Box: {
      // The partly transparent fill lets what lies underneath show through.
      out_ += "<rect x=\"" + std::to_string(r.left) + ".5\" y=\"" + std::to_string(r.top) + ".5\" width=\"" +
              std::to_string(std::max(0, r.width - 1)) + "\" height=\"" + std::to_string(std::max(0, r.height - 1)) +
              "\" fill=\"" + Color(c.color) + "\" fill-opacity=\"0.6\" stroke=\"#7A7A7A\"/>\n";
      LayoutFont small;
      small.name = "DejaVu Sans";
      small.height = 10;
      small.color = 0x404040;
      Text(r.left + 3, r.top + 12, c.className, small);
      LayoutFont name = small;
      name.bold = true;
      Text(r.left + 3, r.top + 24, c.name, name);
      break;
    }
  }
  out_ += "</g>\n";
}

// Where the tray's items go: in rows below the form, as wide as the form (or 320 pixels), each
// item as wide as its name and class; `height` is the rows' height.
struct TrayPlace {
  // Offsets within the tray; Tray adds its own top to y.
  int x, y, width;
};
// Called twice, by Draw to find the size of the picture and by Tray to place the items. Both must
// pass the same rowWidth, or the items would not match the space set aside.
std::vector<TrayPlace> TrayPlaces(const FormLayout& layout, int rowWidth, int& height) {
  std::vector<TrayPlace> places;
  int x = 0, y = 0;
  for (const TrayComponent& item : layout.tray) {
    // Allows 7 pixels a byte for the longer of the two texts, plus 34 for the icon and margins; 10
    // bytes make 104.
    const int width = static_cast<int>(std::max(item.name.size(), item.className.size())) * 7 + 34;
    // Items are 32 high with a 6 pixel gap. In a row of 320, items 104 wide go to 0 and 110; a
    // third would end at 324, so it moves to y = 38 and the height becomes 70. The test for x > 0
    // keeps an overlong item from leaving an empty row before it.
    if (x > 0 && x + width > rowWidth) x = 0, y += 38;
    places.push_back({x, y, width});
    x += width + 6;
  }
  height = layout.tray.empty() ? 0 : y + 32;
  return places;
}

void Drawing::Tray(int top, int rowWidth) {
  if (layout_.tray.empty()) return;
  LayoutFont small;
  small.name = "DejaVu Sans";
  small.height = 10;
  small.color = 0x303030;
  out_ += "<g data-tray=\"true\">\n";
  int height = 0;
  const std::vector<TrayPlace> places = TrayPlaces(layout_, rowWidth, height);
  for (std::size_t i = 0; i < places.size(); ++i) {
    // places holds one entry per tray item in the same order, so one index serves both.
    const TrayComponent& item = layout_.tray[i];
    const int x = places[i].x, y = top + places[i].y;
    out_ += "<g data-component=\"" + std::to_string(item.component) + "\" data-name=\"" + XmlEscape(item.name) +
            "\" data-class=\"" + XmlEscape(item.className) + "\">\n";
    Rect(x, y, places[i].width, 32, 0xFFFFFF, "#A0A0A0", " rx=\"3\"");
    Rect(x + 6, y + 6, 20, 20, 0xD8E4F0, "#6080A0");
    Text(x + 30, y + 13, item.name, small);
    Text(x + 30, y + 26, item.className, small);
    out_ += "</g>\n";
  }
  out_ += "</g>\n";
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  // Only a lower bound, since escaping lengthens the text.
  out.reserve(text.size());
  // The loop advances inside its body, by one byte or by a whole UTF-8 sequence.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Line breaks are below 0x20 and so become U+FFFD too; text of several lines has to be split
    // before it comes here. A tab turns into a blank.
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&apos;";
    else if (c == '\t') out += ' ';
    else if (c < 0x20 || c == 0x7F) out += "\xEF\xBF\xBD";  // U+FFFD: XML cannot hold it
    else if (c < 0x80) out += static_cast<char>(c);
    else {
      const std::size_t length = Utf8Length(text, i);
      // Only one byte is skipped after a broken sequence, so a good character right behind it
      // survives: 0xC3 followed by A gives the mark and then A.
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
        continue;
      }
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
  }
  return out;
}

std::string Drawing::Draw(std::string_view source) {
  const int border = layout_.borderWidth, caption = layout_.captionHeight, menu = layout_.menuHeight;
  // The frame adds its border on both sides; the caption and menu bars add to the height only, and
  // either may be 0.
  const int width = layout_.clientWidth + 2 * border;
  const int formHeight = layout_.clientHeight + 2 * border + caption + menu;
  // The tray's rows are as wide as the form, or a little wider for a small one.
  const int rowWidth = std::max(width, 320);
  int trayRows = 0, trayWidth = 0;
  // TrayPlaces sets trayRows through its reference parameter while the loop looks for the right
  // edge of the widest row.
  for (const TrayPlace& place : TrayPlaces(layout_, rowWidth, trayRows)) trayWidth = std::max(trayWidth, place.x + place.width);
  // The 12 pixels are the 6 above the tray, which the call to Tray below adds, and 6 under it.
  const int trayHeight = trayRows > 0 ? trayRows + 12 : 0;
  const int totalWidth = std::max(width, trayWidth);
  // The comment may hold no "--".
  std::string name = XmlEscape(source);
  // Each pass breaks one pair and makes no new one, so the loop ends: "---" becomes "- --" and
  // then "- - -".
  for (std::size_t at; (at = name.find("--")) != std::string::npos;) name.replace(at, 2, "- -");
  if (!name.empty() && name.back() == '-') name += ' ';
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += std::string(kPreviewSvgMark) + name + " -->\n";
  // The viewBox has the same size as the picture, so one unit is one pixel.
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(totalWidth) + "\" height=\"" +
          std::to_string(formHeight + trayHeight) + "\" viewBox=\"0 0 " + std::to_string(totalWidth) + " " +
          std::to_string(formHeight + trayHeight) + "\" data-form=\"" + XmlEscape(layout_.name) + "\" data-class=\"" +
          XmlEscape(layout_.className) + "\">\n";
  // The window: its frame, caption bar and menu bar.
  out_ += "<g data-component=\"0\" data-name=\"" + XmlEscape(layout_.name) + "\">\n";
  // Covers the whole window; the bars and the client area are painted over it.
  Rect(0, 0, width, formHeight, 0xF0F0F0, "#707070");
  if (caption > 0) {
    Rect(1, 1, width - 2, caption + border - 1, 0xFFFFFF);
    LayoutFont title;
    title.name = "Segoe UI";
    title.height = 12;
    Text(border + 6, border + caption / 2 + 4, FirstLine(layout_.caption), title);
    // The window's buttons.
    const int y = border + caption / 2;
    for (int k = 0; k < 3; ++k) {
      // The buttons are placed from the right edge inwards, 30 pixels apart, starting with the
      // cross: a width of 400 and a border of 4 give 382, 352 and 322.
      const int x = width - border - 14 - k * 30;
      if (k == 0)
        out_ += "<path d=\"M" + std::to_string(x - 4) + " " + std::to_string(y - 4) + "l8 8m0 -8l-8 8\" stroke=\"#000000\"/>\n";
      else if (k == 1)
        out_ += "<rect x=\"" + std::to_string(x - 4) + ".5\" y=\"" + std::to_string(y - 4) + ".5\" width=\"8\" height=\"8\" fill=\"none\" stroke=\"#000000\"/>\n";
      else
        out_ += "<path d=\"M" + std::to_string(x - 4) + " " + std::to_string(y) + ".5h8\" stroke=\"#000000\"/>\n";
    }
  }
  if (menu > 0) {
    Rect(border, border + caption, layout_.clientWidth, menu, 0xFFFFFF);
    LayoutFont font;
    font.name = "Segoe UI";
    font.height = 12;
    int x = border + 8;
    for (const std::string& item : layout_.menu) {
      Text(x, border + caption + menu / 2 + 4, item, font);
      // The next item's place comes from an estimate of 7 pixels a byte plus a gap of 14.
      x += static_cast<int>(item.size()) * 7 + 14;
    }
  }
  out_ += "</g>\n";
  // The client area; controls are drawn in its coordinates.
  out_ += "<g transform=\"translate(" + std::to_string(border) + " " + std::to_string(border + caption + menu) + ")\">\n";
  // Defined inside the translated group, so the clip rectangle starts at 0, 0 in client
  // coordinates. It cuts off controls that reach past the client area.
  out_ += "<clipPath id=\"client\"><rect width=\"" + std::to_string(layout_.clientWidth) + "\" height=\"" +
          std::to_string(layout_.clientHeight) + "\"/></clipPath>\n";
  out_ += "<g clip-path=\"url(#client)\">\n";
  Rect(0, 0, layout_.clientWidth, layout_.clientHeight, layout_.color);
  // Hidden controls are not drawn, nor what lies on them.
  for (std::size_t i = 0; i < layout_.controls.size(); ++i) {
    const LayoutControl& control = layout_.controls[i];
    if (!control.shown) continue;
    // The index counts skipped controls too, because clip ids and parent numbers refer to
    // positions in the layout.
    Control(control, static_cast<int>(i));
  }
  out_ += "</g>\n</g>\n";
  // Both client groups are closed by now, so the tray is placed in the picture's own coordinates
  // and is not clipped to the form.
  Tray(formHeight + 6, rowWidth);
  out_ += "</svg>\n";
  // out_ is a member, so without the move the whole text would be copied. Its contents are
  // unspecified afterwards, which is harmless as Draw assigns it anew before appending.
  return std::move(out_);
}

// The Drawing lives only for this call, so the reference it keeps to `layout` cannot outlast the
// caller's object.
std::string FormSvg(const FormLayout& layout, std::string_view source) { return Drawing(layout).Draw(source); }

}  // namespace quarlin
