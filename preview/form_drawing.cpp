#include "preview/form_drawing.h"

#include <algorithm>
#include <string>

namespace quarlin {

namespace {

// A darker or lighter shade for bevels.
LayoutColor Shade(LayoutColor color, int percent) {
  auto part = [&](int shift) {
    const int value = static_cast<int>((color >> shift) & 0xFF);
    const int shaded = percent < 0 ? value * (100 + percent) / 100 : value + (255 - value) * percent / 100;
    return static_cast<LayoutColor>(std::clamp(shaded, 0, 255)) << shift;
  };
  return part(16) | part(8) | part(0);
}

// The first line of a text that may hold several.
std::string_view FirstLine(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

// How wide `characters` characters of a font as high as `fontHeight` are taken to be, as an
// average one of the font is, in `percent` of its height; no wider than any picture.
int TextWidth(std::size_t characters, int fontHeight, int percent) {
  const long long width = static_cast<long long>(std::min<std::size_t>(characters, kLargestPictureSide)) * fontHeight * percent / 100;
  return static_cast<int>(std::min<long long>(width, kFarthest));
}

std::size_t Characters(std::string_view text) {
  std::size_t characters = 0;
  for (const char ch : text) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return characters;
}

// `text` broken into lines of at most `width` pixels, at blanks where it can be, each character
// taken as wide as an average one of the font: about half its height (Windows' own fonts take a
// little less, the DejaVu Sans that stands in for them elsewhere 0.52).
std::vector<std::string> Wrapped(std::string_view text, int width, int fontHeight) {
  const std::size_t fits =
      static_cast<std::size_t>(std::max<long long>(1, static_cast<long long>(width) * 100 / std::max(1, fontHeight * 52)));
  std::vector<std::string> lines;
  for (std::string_view paragraph : SplitLines(text)) {
    std::string line;
    std::size_t length = 0;  // in characters, not bytes
    while (!paragraph.empty()) {
      const std::size_t blank = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, blank);
      paragraph.remove_prefix(blank == std::string_view::npos ? paragraph.size() : blank + 1);
      std::size_t wordLength = 0;
      for (char ch : word) wordLength += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      if (length > 0 && length + 1 + wordLength > fits) {
        lines.push_back(std::move(line));
        line.clear();
        length = 0;
      }
      if (length > 0) line += ' ', ++length;
      line += word;
      length += wordLength;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The fonts of the picture's own texts: a box's class and name, the tray's, the caption bar's
// and the menu bar's.
LayoutFont MakeFont(const char* name, int height, LayoutColor color, bool bold = false) {
  LayoutFont font;
  font.name = name;
  font.height = height;
  font.color = color;
  font.bold = bold;
  return font;
}
const LayoutFont kBoxFont = MakeFont("Segoe UI", 11, 0x303030);
const LayoutFont kHolderFont = MakeFont("Segoe UI", 11, 0x606060);
const LayoutFont kTrayFont = MakeFont("DejaVu Sans", 10, 0x303030);
const LayoutFont kTitleFont = MakeFont("Segoe UI", 12, 0x000000);
const LayoutFont kLettersFont = MakeFont("Segoe UI", 11, 0x555F6B, true);

constexpr LayoutColor kLight = 0xFFFFFF, kDark = 0xA0A0A0;
// The window in a Windows 10 look: a thin accent line around a white frame and caption bar.
constexpr LayoutColor kAccent = 0x2B5797, kGlyph = 0x202020, kGreyed = 0xA0A0A0;
// The caption bar's buttons are this wide.
constexpr int kCaptionButton = 46;

// How far apart the lines of a text are in a font as high as `height`: its line's height, 1.15
// times it as in Arial's and Tahoma's (15 pixels for 13).
int LineHeight(int height) { return static_cast<int>((static_cast<long long>(height) * 23 + 10) / 20); }

// The baseline of a line of text of `fontHeight` centred in a row from `top`, `height` high.
int CentredBaseline(int top, int height, int fontHeight) { return top + (height + fontHeight * 3 / 4) / 2; }

bool Holds(std::string_view className, std::string_view part) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::search(className.begin(), className.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != className.end();
}

ShapePaint Filled(LayoutColor fill) { return ShapePaint{fill, std::nullopt}; }
ShapePaint Outlined(LayoutColor line) { return ShapePaint{std::nullopt, Pen{line}}; }
ShapePaint FilledAndOutlined(LayoutColor fill, LayoutColor line) { return ShapePaint{fill, Pen{line}}; }

// A control's part of the picture, clipped to what of it shows.
DrawingPart PartOf(const LayoutControl& c, int index) {
  DrawingPart part;
  part.kind = DrawingPart::Kind::Control;
  part.component = c.component;
  part.control = index;
  part.name = c.name;
  part.className = c.className;
  part.clip = c.visible;
  part.hidden = c.visible.Empty();
  return part;
}

class Walk {
 public:
  Walk(const FormLayout& layout, const PictureGeometry& geometry, Canvas& canvas)
      : layout_(layout), geometry_(geometry), canvas_(canvas), holds_(layout.controls.size(), false) {
    for (std::size_t i = 0; i < layout.controls.size(); ++i)
      if (const int parent = layout.controls[i].parent; parent >= 0 && static_cast<std::size_t>(parent) < i)
        holds_[static_cast<std::size_t>(parent)] = true;
  }
  void Draw();

 private:
  void Window();
  void TitleBar(int left, int top, int width, int height);
  void Control(const LayoutControl& control, int index);
  void Box(const LayoutControl& control, int index);
  void Tabs(const LayoutControl& control);
  void Glyph(const LayoutControl& control, int baseline);
  void TabsOver(const LayoutControl& control, int index);
  void Picture(const LayoutControl& control);
  void Tray();
  void TrayGlyph(const LayoutRect& inner, std::string_view className);
  void Fill(int x, int y, int width, int height, LayoutColor fill) {
    canvas_.Rect({double(x), double(y), double(width), double(height)}, Filled(fill));
  }
  // A frame along the inside of the box, one pixel wide.
  void Frame(const LayoutRect& r, const ShapePaint& paint) {
    canvas_.Rect({r.left + 0.5, r.top + 0.5, r.width - 1.0, r.height - 1.0}, paint);
  }
  void Edged(const LayoutRect& r, LayoutColor face, LayoutColor topLeft, LayoutColor bottomRight);
  // A raised 3D edge: light at the top left, dark at the bottom right; a sunken one the other
  // way round, as an edit's or list's box.
  void Raised(const LayoutRect& r, LayoutColor face) { Edged(r, face, kLight, kDark); }
  void Sunken(const LayoutRect& r, LayoutColor face) { Edged(r, face, kDark, kLight); }
  void Text(int x, int y, std::string_view text, const LayoutFont& font, TextAnchor anchor = TextAnchor::Start) {
    if (!text.empty()) canvas_.Text({double(x), double(y), anchor, font, font.color, text});
  }
  void Ring(int cx, int cy, bool chosen) {
    canvas_.Ellipse(cx + 0.5, cy + 0.5, 6, 6, FilledAndOutlined(0xFFFFFF, 0x333333));
    if (chosen) canvas_.Ellipse(cx + 0.5, cy + 0.5, 3, 3, Filled(0x000000));
  }

  const FormLayout& layout_;
  const PictureGeometry& geometry_;
  Canvas& canvas_;
  // Whether each control holds others.
  std::vector<bool> holds_;
};

void Walk::Edged(const LayoutRect& r, LayoutColor face, LayoutColor topLeft, LayoutColor bottomRight) {
  Fill(r.left, r.top, r.width, r.height, face);
  const double x0 = r.left + 0.5, y0 = r.top + 0.5, x1 = r.Right() - 0.5, y1 = r.Bottom() - 0.5;
  canvas_.Path({{'M', x0, y1}, {'V', y0}, {'H', x1}}, Outlined(topLeft));
  canvas_.Path({{'M', x0, y1}, {'H', x1}, {'V', y0}}, Outlined(bottomRight));
}

void Walk::Control(const LayoutControl& c, int index) {
  const LayoutRect& r = c.rect;
  const int baseline = CentredBaseline(r.top, r.height, c.font.height);
  const int lineHeight = LineHeight(c.font.height);
  const TextAnchor anchor = c.alignment == TextAlignment::Center ? TextAnchor::Middle
                            : c.alignment == TextAlignment::Right ? TextAnchor::End
                                                                  : TextAnchor::Start;
  const int anchorX = c.alignment == TextAlignment::Center ? r.left + r.width / 2
                      : c.alignment == TextAlignment::Right ? r.Right() - 2
                                                            : r.left + 2;
  DrawingPart part = PartOf(c, index);
  // A control that sizes itself to its text shows all of it, as far as its parent lets it.
  if (c.sizedByText && (c.look == ControlLook::Label || c.look == ControlLook::CheckBox ||
                        c.look == ControlLook::RadioButton))
    part.clip = c.parent >= 0 ? layout_.controls[static_cast<std::size_t>(c.parent)].visible
                              : LayoutRect{0, 0, layout_.clientWidth, layout_.clientHeight};
  if (!canvas_.BeginPart(part)) return;
  switch (c.look) {
    case ControlLook::Button:
      Raised(r, c.color == layout_.color ? 0xE1E1E1 : c.color);
      if (!c.glyph.Empty()) Glyph(c, baseline);
      else Text(r.left + r.width / 2, baseline, FirstLine(c.text), c.font, TextAnchor::Middle);
      break;
    case ControlLook::Edit:
      Sunken(r, c.color);
      Text(r.left + 4, baseline, FirstLine(c.text), c.font);
      break;
    case ControlLook::Label: {
      if (c.color != layout_.color) Fill(r.left, r.top, r.width, r.height, c.color);
      int y = r.top + c.font.height;
      std::vector<std::string> lines;
      if (c.wordWrap) lines = Wrapped(c.text, r.width, c.font.height);
      else
        for (std::string_view line : SplitLines(c.text)) lines.emplace_back(line);
      for (const std::string& line : lines) {
        if (y - c.font.height >= part.clip.Bottom()) break;  // the rest is not in view
        Text(c.alignment == TextAlignment::Left ? r.left : anchorX, y, line, c.font, anchor);
        y += lineHeight;
      }
      break;
    }
    case ControlLook::CheckBox:
    case ControlLook::RadioButton: {
      const int box = 13, top = r.top + (r.height - box) / 2;
      if (c.look == ControlLook::CheckBox) {
        canvas_.Rect({double(r.left), double(top), double(box), double(box)}, FilledAndOutlined(0xFFFFFF, 0x333333));
        if (c.checked)
          canvas_.Path({{'M', double(r.left + 3), double(top + 6)}, {'l', 3, 3}, {'l', 5, -6}},
                       ShapePaint{std::nullopt, Pen{0x000000, 2}});
      } else {
        Ring(r.left + 6, top + 6, c.checked);
      }
      Text(r.left + box + 4, baseline, FirstLine(c.text), c.font);
      break;
    }
    case ControlLook::GroupBox: {
      Fill(r.left, r.top, r.width, r.height, c.color);
      // The frame runs through the middle of its caption, along its top without one.
      const std::string_view caption = FirstLine(c.text);
      const int frameTop = caption.empty() ? r.top : r.top + c.font.height / 2 + 1;
      Frame({r.left, frameTop, r.width, r.Bottom() - frameTop}, Outlined(0xDCDCDC));
      if (!caption.empty()) {
        const int width = TextWidth(caption.size(), c.font.height, 60) + 4;
        Fill(r.left + 6, r.top, std::min(width, std::max(0, r.width - 12)), c.font.height + 2, c.color);
        Text(r.left + 8, r.top + c.font.height, caption, c.font);
      }
      // A radio group's items, one a row in the client area.
      if (!c.items.empty()) {
        const int rows = static_cast<int>(c.items.size());
        const int itemTop = r.top + c.font.height + 4;
        const int step = std::max(1, (r.Bottom() - itemTop - 4) / rows);
        for (int i = 0; i < rows; ++i) {
          const int cy = itemTop + i * step + step / 2;
          Ring(r.left + 14, cy, i == c.itemIndex);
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
      for (std::size_t i = 0; i < c.items.size() && y - c.font.height < r.Bottom(); ++i) {
        if (c.look == ControlLook::ListBox && static_cast<int>(i) == c.itemIndex) {
          Fill(r.left + 2, y - c.font.height, r.width - 4, lineHeight, 0x0078D7);
          canvas_.Text({double(r.left + 4), double(y), TextAnchor::Start, c.font, 0xFFFFFF, c.items[i]});
        } else {
          Text(r.left + 4, y, c.items[i], c.font);
        }
        y += lineHeight;
      }
      break;
    }
    case ControlLook::ComboBox: {
      Sunken(r, c.color);
      const int arrow = std::min(17, r.width / 2);
      Raised({r.Right() - arrow - 2, r.top + 2, arrow, std::max(0, r.height - 4)}, 0xE1E1E1);
      const int cx = r.Right() - 2 - arrow / 2, cy = r.top + r.height / 2;
      canvas_.Path({{'M', double(cx - 4), double(cy - 2)}, {'h', 8}, {'l', -4, 4}, {'Z'}}, Filled(0x000000));
      std::string_view text = c.text;
      if (text.empty() && c.itemIndex >= 0 && static_cast<std::size_t>(c.itemIndex) < c.items.size())
        text = c.items[static_cast<std::size_t>(c.itemIndex)];
      Text(r.left + 4, baseline, FirstLine(text), c.font);
      break;
    }
    case ControlLook::Grid: {
      Sunken(r, c.color);
      // The cells in view, as many as a screen holds of the usual size (the rest stay empty).
      constexpr int kMostCells = 2500;
      const int cellWidth = std::max(1, c.cellWidth), cellHeight = std::max(1, c.cellHeight);
      const int bottom = std::min(r.Bottom(), part.clip.Bottom()), right = std::min(r.Right(), part.clip.Right());
      int y = r.top + 2, cells = 0;
      for (int row = 0; row < c.rows && y < bottom && cells < kMostCells; ++row) {
        int x = r.left + 2;
        for (int column = 0; column < c.columns && x < right && cells < kMostCells; ++column, ++cells) {
          const bool fixed = row < c.fixedRows || column < c.fixedColumns;
          canvas_.Rect({double(x), double(y), double(cellWidth), double(cellHeight)},
                       FilledAndOutlined(fixed ? 0xF0F0F0 : c.color, 0xC0C0C0));
          x += cellWidth + 1;
        }
        y += cellHeight + 1;
      }
      break;
    }
    case ControlLook::Image:
      Picture(c);
      break;
    case ControlLook::PageControl:
      // A notebook's pages fill it, and its tabs are laid over them once they are drawn.
      if (c.tabsOverPages) {
        Fill(r.left, r.top, r.width, r.height, c.color);
      } else {
        Raised({r.left, r.top + c.tabHeight, r.width, std::max(0, r.height - c.tabHeight)}, c.color);
        Tabs(c);
      }
      break;
    case ControlLook::TabSheet:
      Fill(r.left, r.top, r.width, r.height, c.color);
      break;
    case ControlLook::ScrollBox:
      Sunken(r, c.color);
      break;
    case ControlLook::Bevel: {
      const LayoutColor dark = c.lowered ? kDark : kLight;
      const LayoutColor light = c.lowered ? kLight : kDark;
      auto line = [&](int x0, int y0, int x1, int y1, LayoutColor color) {
        canvas_.Path({{'M', x0 + 0.5, y0 + 0.5}, {'L', x1 + 0.5, y1 + 0.5}}, Outlined(color));
      };
      const int x0 = r.left, y0 = r.top, x1 = r.Right() - 1, y1 = r.Bottom() - 1;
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
      const ShapePaint paint = FilledAndOutlined(c.brushColor, c.penColor);
      if (c.shape == 1) {
        canvas_.Ellipse(r.left + r.width / 2, r.top + r.height / 2, r.width / 2, r.height / 2, paint);
      } else {
        DrawRect box{r.left + 0.5, r.top + 0.5, r.width - 1.0, r.height - 1.0};
        if (c.shape == 2) box.radius = 8;
        canvas_.Rect(box, paint);
      }
      break;
    }
    case ControlLook::Box:
      Box(c, index);
      break;
  }
  canvas_.EndPart();
}

// A class without a look of its own: its name and class in a dashed box, as a designer shows a
// component whose package it lacks; one that holds controls names itself in its corner, where
// they leave it in view.
// A bit button's or speed button's glyph and caption, side by side (or one above the other) in
// the middle of the button.
void Walk::Glyph(const LayoutControl& c, int baseline) {
  const LayoutRect& r = c.rect;
  const std::string_view caption = FirstLine(c.text);
  const int textWidth = caption.empty() ? 0 : TextWidth(Characters(caption), c.font.height, 55);
  const int gap = caption.empty() ? 0 : c.glyphSpacing;
  const int width = c.glyph.width, height = c.glyph.height;
  int x = r.left + (r.width - width) / 2, y = r.top + (r.height - height) / 2;
  int textX = r.left + r.width / 2, textY = baseline;
  switch (c.glyphPlace) {
    case GlyphPlace::Left:
    case GlyphPlace::Right: {
      const int start = r.left + (r.width - width - gap - textWidth) / 2;
      const bool left = c.glyphPlace == GlyphPlace::Left;
      x = left ? start : start + textWidth + gap;
      textX = (left ? start + width + gap : start) + textWidth / 2;
      break;
    }
    case GlyphPlace::Top:
    case GlyphPlace::Bottom: {
      const int textHeight = caption.empty() ? 0 : c.font.height;
      const int start = r.top + (r.height - height - gap - textHeight) / 2;
      const bool top = c.glyphPlace == GlyphPlace::Top;
      y = top ? start : start + textHeight + gap;
      textY = (top ? start + height + gap : start) + c.font.height * 3 / 4;
      break;
    }
  }
  ImageRun image;
  image.box = {double(x), double(y), double(width), double(height)};
  image.pixels = &c.glyph;
  canvas_.Image(image);
  Text(textX, textY, caption, c.font, TextAnchor::Middle);
}

// A page control's tabs, the active one raised above the others.
void Walk::Tabs(const LayoutControl& c) {
  const std::vector<LayoutRect> tabs = TabRects(c);
  for (std::size_t i = 0; i < tabs.size() && tabs[i].width > 0; ++i) {
    const LayoutRect& tab = tabs[i];
    const bool active = static_cast<int>(i) == c.activeTab;
    Raised({tab.left, tab.top + (active ? 0 : 2), tab.width, tab.height - (active ? -1 : 1)},
           active ? c.color : Shade(c.color, -4));
    Text(tab.left + tab.width / 2, tab.top + tab.height / 2 + c.font.height * 3 / 8 + 1, c.tabs[i], c.font,
         TextAnchor::Middle);
  }
}

// A notebook's tabs over its pages: a part of its own after what lies on it.
void Walk::TabsOver(const LayoutControl& c, int index) {
  DrawingPart part = PartOf(c, index);
  part.again = true;
  if (!canvas_.BeginPart(part)) return;
  Tabs(c);
  canvas_.EndPart();
}

void Walk::Box(const LayoutControl& c, int index) {
  const LayoutRect& r = c.rect;
  const auto paler = [&](int shift) { return ((((c.color >> shift) & 0xFF) + 2 * 0xFF) / 3) << shift; };
  Frame(r, ShapePaint{paler(16) | paler(8) | paler(0), Pen{0x808080, 1, true}});
  const LayoutRect inner{r.left + 3, r.top + 2, r.width - 6, r.height - 4};
  if (inner.width < 3 * kBoxFont.height || inner.height < kBoxFont.height) return;  // too small for a word
  const int line = LineHeight(kBoxFont.height), centre = inner.left + inner.width / 2;
  if (holds_[static_cast<std::size_t>(index)]) {
    canvas_.Text({double(inner.left), double(CentredBaseline(inner.top, line, kHolderFont.height)), TextAnchor::Start,
                  kHolderFont, kHolderFont.color, c.name + ": " + c.className});
  } else if (inner.height >= 2 * line) {
    const int top = inner.top + inner.height / 2 - line;
    Text(centre, CentredBaseline(top, line, kBoxFont.height), c.name, kBoxFont, TextAnchor::Middle);
    Text(centre, CentredBaseline(top + line, line, kBoxFont.height), c.className, kBoxFont, TextAnchor::Middle);
  } else {
    Text(centre, CentredBaseline(inner.top, inner.height, kBoxFont.height), c.name, kBoxFont, TextAnchor::Middle);
  }
}

// An image's picture at its own size from the box's top left corner or centred in it, stretched
// to the box, or scaled keeping its proportions; a dashed frame without one.
void Walk::Picture(const LayoutControl& c) {
  const LayoutRect& r = c.rect;
  if (c.pictureFormat == PictureFormat::None || c.picture.empty()) {
    Frame(r, ShapePaint{std::nullopt, Pen{0x808080, 1, true}});
    return;
  }
  ImageRun image;
  image.format = c.pictureFormat;
  image.bytes = c.picture;
  image.box = {double(r.left), double(r.top), double(r.width), double(r.height)};
  if (c.pictureWidth > 0 && c.pictureHeight > 0) {
    if (c.stretched && !c.proportional) {
      image.stretched = true;
    } else {
      double width = c.pictureWidth, height = c.pictureHeight;
      if (c.proportional) {
        double scale = std::min(r.width / width, r.height / height);
        if (!c.stretched) scale = std::min(scale, 1.0);
        width *= scale, height *= scale;
      }
      image.box.width = std::max(1.0, static_cast<double>(static_cast<long>(width + 0.5)));
      image.box.height = std::max(1.0, static_cast<double>(static_cast<long>(height + 0.5)));
      if (c.centered) {
        image.box.x = r.left + static_cast<int>((r.width - image.box.width) / 2);
        image.box.y = r.top + static_cast<int>((r.height - image.box.height) / 2);
      }
    }
  }
  canvas_.Image(image);
}

void Walk::Window() {
  const int border = layout_.borderWidth, caption = layout_.captionHeight, menu = layout_.menuHeight;
  const int width = geometry_.windowWidth;
  DrawingPart part;
  part.kind = DrawingPart::Kind::Window;
  part.component = 0;
  part.name = layout_.name;
  part.className = layout_.className;
  part.clip = {0, 0, width, geometry_.windowHeight};
  if (!canvas_.BeginPart(part)) return;
  Frame(part.clip, FilledAndOutlined(0xFFFFFF, kAccent));
  if (caption > 0) TitleBar(border, border, width - 2 * border, caption);
  // The menu bar: the main menu's top-level captions.
  if (menu > 0) {
    Fill(border, border + caption, layout_.clientWidth, menu, 0xFFFFFF);
    int x = border + 8;
    for (const std::string& item : layout_.menu) {
      if (x >= width) break;  // the rest is not in view
      Text(x, border + caption + menu / 2 + 4, item, kTitleFont);
      x += static_cast<int>(std::min<std::size_t>(item.size(), kFarthest / 8)) * 7 + 14;
    }
    canvas_.Path({{'M', double(border), border + caption + menu - 0.5}, {'h', double(layout_.clientWidth)}},
                 Outlined(0xF0F0F0));
  }
  canvas_.EndPart();
}

// The caption bar: the form's icon, its caption, and its buttons at the right, as far as they
// fit.
void Walk::TitleBar(int left, int top, int width, int height) {
  const FormLayout::TitleBar& bar = layout_.titleBar;
  const int middle = top + height / 2;
  int textLeft = left + 6;
  if (bar.icon) {
    const LayoutRect icon{left + 4, middle - 7, 16, 14};
    Frame(icon, FilledAndOutlined(0xFFFFFF, kAccent));
    Fill(icon.left, icon.top, icon.width, 4, kAccent);
    textLeft = icon.Right() + 8;
  }
  Text(textLeft, middle + 4, FirstLine(layout_.caption), kTitleFont);
  // Right to left: close, help, maximise, minimise.
  enum Button { Close, Help, Maximize, Minimize };
  std::vector<std::pair<Button, bool>> buttons;  // with whether it is enabled
  if (bar.close) buttons.emplace_back(Close, true);
  if (bar.help) buttons.emplace_back(Help, true);
  if (bar.maximize) buttons.emplace_back(Maximize, bar.maximizeEnabled);
  if (bar.minimize) buttons.emplace_back(Minimize, bar.minimizeEnabled);
  const int button = std::min(kCaptionButton, 2 * height);
  std::size_t fit = 0;
  while (fit < buttons.size() && static_cast<int>(fit + 1) * button <= width - 40) ++fit;
  if (fit == 0) return;
  // The buttons' place covers the end of a long caption.
  Fill(left + width - static_cast<int>(fit) * button, top, static_cast<int>(fit) * button, height, 0xFFFFFF);
  for (std::size_t i = 0; i < fit; ++i) {
    const double cx = left + width - static_cast<int>(i) * button - button / 2, cy = middle;
    const ShapePaint ink = Outlined(buttons[i].second ? kGlyph : kGreyed);
    switch (buttons[i].first) {
      case Close: canvas_.Path({{'M', cx - 5, cy - 5}, {'l', 10, 10}, {'m', 0, -10}, {'l', -10, 10}}, ink); break;
      case Help: Text(static_cast<int>(cx), middle + 5, "?", kTitleFont, TextAnchor::Middle); break;
      case Maximize: canvas_.Rect({cx - 4.5, cy - 4.5, 9, 9}, ink); break;
      case Minimize: canvas_.Path({{'M', cx - 5, cy + 0.5}, {'h', 10}}, ink); break;
    }
  }
}

void Walk::Tray() {
  if (layout_.tray.empty()) return;
  canvas_.BeginTray();
  for (std::size_t i = 0; i < layout_.tray.size(); ++i) {
    const TrayComponent& item = layout_.tray[i];
    const LayoutRect& place = geometry_.trayIcons[i];
    DrawingPart part;
    part.kind = DrawingPart::Kind::TrayItem;
    part.component = item.component;
    part.name = item.name;
    part.className = item.className;
    part.clip = place;
    if (!canvas_.BeginPart(part)) continue;
    const int x = place.left, y = place.top;
    canvas_.Rect({double(x), double(y), double(place.width), double(place.height), 3},
                 FilledAndOutlined(0xFFFFFF, 0xA0A0A0));
    canvas_.Rect({x + 6.5, y + 6.5, 19, 19, 3}, FilledAndOutlined(0xFFFFFF, 0xA0A0A0));
    TrayGlyph({x + 8, y + 8, 16, 16}, item.className);
    Text(x + 30, y + 13, item.name, kTrayFont);
    Text(x + 30, y + 26, item.className, kTrayFont);
    canvas_.EndPart();
  }
  canvas_.EndTray();
}

// A tray icon's picture, after the kind of component its class names.
void Walk::TrayGlyph(const LayoutRect& inner, std::string_view className) {
  constexpr LayoutColor blue = 0x2B6CC4, green = 0x3A9D5D, orange = 0xE08A1E, grey = 0x555F6B;
  const int left = inner.left, top = inner.top, w = inner.width, h = inner.height;
  const double cx = left + w / 2.0, cy = top + h / 2.0;
  if (Holds(className, "Menu")) {
    Fill(left, top, w, 4, blue);
    for (int i = 0; i < 3; ++i) Fill(left + 2, top + 7 + 4 * i, w - 6 - 2 * i, 2, grey);
  } else if (Holds(className, "Dialog")) {
    Frame(inner, FilledAndOutlined(0xFFFFFF, grey));
    Fill(left, top, w, 4, blue);
    Fill(left + w - 8, top + h - 6, 6, 3, grey);
  } else if (Holds(className, "Timer")) {
    const ShapePaint hands{std::nullopt, Pen{orange, 1.6}};
    canvas_.Ellipse(cx, cy, w / 2.0 - 0.8, h / 2.0 - 0.8, ShapePaint{0xFFFFFF, Pen{orange, 1.6}});
    canvas_.Path({{'M', cx, cy}, {'V', top + 3.0}}, hands);
    canvas_.Path({{'M', cx, cy}, {'H', left + w - 4.0}}, hands);
  } else if (Holds(className, "Image") || Holds(className, "Icon")) {
    const int half = w / 2;
    Fill(left, top, half - 1, half - 1, blue);
    Fill(left + half, top, half - 1, half - 1, green);
    Fill(left, top + half, half - 1, half - 1, orange);
    Fill(left + half, top + half, half - 1, half - 1, grey);
  } else if (Holds(className, "Table") || Holds(className, "Query") || Holds(className, "Data") ||
             Holds(className, "Connection") || Holds(className, "SQL") || Holds(className, "Transaction") ||
             Holds(className, "DB")) {
    const ShapePaint body{green, Pen{0x2C7847, 1.2}};
    canvas_.Rect({left + 1.0, top + 3.0, w - 2.0, h - 6.0}, body);
    canvas_.Ellipse(cx, top + h - 3.0, w / 2.0 - 1, 3, body);
    canvas_.Ellipse(cx, top + 3.0, w / 2.0 - 1, 3, ShapePaint{0x51DB82, Pen{0x2C7847, 1.2}});
  } else if (Holds(className, "Action")) {
    canvas_.Path({{'M', cx + 2, double(top)},
                  {'L', left + 3.0, cy + 1},
                  {'L', cx, cy + 1},
                  {'L', cx - 2, double(top + h)},
                  {'L', left + w - 3.0, cy - 1},
                  {'L', cx, cy - 1},
                  {'Z'}},
                 Filled(orange));
  } else {
    // The class's first letters after its T.
    std::string_view letters = className;
    if (letters.size() > 1 && (letters.front() == 'T' || letters.front() == 't')) letters.remove_prefix(1);
    std::size_t end = 0;
    for (int count = 0; end < letters.size() && count < 3; ++count)
      do ++end;
      while (end < letters.size() && (static_cast<unsigned char>(letters[end]) & 0xC0) == 0x80);
    Text(static_cast<int>(cx), CentredBaseline(top, h, kLettersFont.height), letters.substr(0, end), kLettersFont,
         TextAnchor::Middle);
  }
}

void Walk::Draw() {
  Window();
  // The client area; controls are drawn in its coordinates. Hidden controls are not drawn, nor
  // what lies on them.
  canvas_.BeginClient(geometry_.clientLeft, geometry_.clientTop, layout_.clientWidth, layout_.clientHeight);
  Fill(0, 0, layout_.clientWidth, layout_.clientHeight, layout_.color);
  // Notebooks whose tabs wait for the last control that lies on them.
  std::vector<int> over;
  const auto& controls = layout_.controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const LayoutControl& control = controls[i];
    if (control.shown) Control(control, static_cast<int>(i));
    if (control.shown && control.look == ControlLook::PageControl && control.tabsOverPages) over.push_back(static_cast<int>(i));
    // The controls that lie on a notebook follow it; the first that does not ends them.
    while (!over.empty() && (i + 1 == controls.size() || controls[i + 1].parent < over.back())) {
      TabsOver(controls[static_cast<std::size_t>(over.back())], over.back());
      over.pop_back();
    }
  }
  canvas_.EndClient();
  Tray();
}

}  // namespace

std::vector<LayoutRect> TabRects(const LayoutControl& control) {
  std::vector<LayoutRect> tabs;
  int x = control.rect.left + 2;
  for (const std::string& tab : control.tabs) {
    // As wide as its caption; those beyond the page control's right edge are not in view.
    const int width = x < control.rect.Right() ? TextWidth(tab.size(), control.font.height, 55) + 12 : 0;
    tabs.push_back({x, control.rect.top, width, control.tabHeight});
    x += width;
  }
  return tabs;
}

int TabAt(const FormLayout& layout, const PictureGeometry& geometry, int x, int y, int& tab) {
  const int cx = x - geometry.clientLeft, cy = y - geometry.clientTop;
  if (cx < 0 || cy < 0 || cx >= layout.clientWidth || cy >= layout.clientHeight) return -1;
  const int topmost = ControlAt(layout, cx, cy);
  if (topmost < 0) return -1;
  // The tabs of the notebooks it lies on lie over it, the outermost's over the others; a page
  // control's own tabs are where it is the topmost.
  std::vector<int> candidates;
  for (int at = topmost; at >= 0; at = layout.controls[static_cast<std::size_t>(at)].parent) {
    const LayoutControl& control = layout.controls[static_cast<std::size_t>(at)];
    if (control.look == ControlLook::PageControl && (control.tabsOverPages || at == topmost))
      candidates.insert(candidates.begin(), at);
  }
  for (int candidate : candidates) {
    const LayoutControl& control = layout.controls[static_cast<std::size_t>(candidate)];
    const std::vector<LayoutRect> tabs = TabRects(control);
    for (std::size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i].Contains(cx, cy) && control.visible.Contains(cx, cy)) {
        tab = static_cast<int>(i);
        return candidate;
      }
  }
  return -1;
}

PictureGeometry GeometryOf(const FormLayout& layout) {
  PictureGeometry geometry;
  const int border = layout.borderWidth;
  geometry.windowWidth = layout.clientWidth + 2 * border;
  geometry.windowHeight = layout.clientHeight + 2 * border + layout.captionHeight + layout.menuHeight;
  geometry.clientLeft = border;
  geometry.clientTop = border + layout.captionHeight + layout.menuHeight;
  // The tray lies below the window, in rows as wide as the window (or 320 pixels for a small
  // one), each icon as wide as its name and class.
  const int rowWidth = std::max(geometry.windowWidth, 320);
  const int top = geometry.windowHeight + 6;
  int x = 0, y = 0, right = 0;
  geometry.trayIcons.reserve(layout.tray.size());
  for (const TrayComponent& item : layout.tray) {
    const int width = static_cast<int>(std::min<std::size_t>(std::max(item.name.size(), item.className.size()), 1000)) * 7 + 34;
    if (x > 0 && x + width > rowWidth) x = 0, y += 38;
    if (y > kFarthest)
      throw EPictureError("the form is too large to draw: its " + std::to_string(layout.tray.size()) +
                          " components that are no controls take more rows than a picture may have");
    geometry.trayIcons.push_back({x, top + y, width, 32});
    right = std::max(right, x + width);
    x += width + 6;
  }
  geometry.width = std::max(geometry.windowWidth, right);
  geometry.height = geometry.windowHeight + (layout.tray.empty() ? 0 : y + 32 + 12);
  return geometry;
}

void DrawForm(const FormLayout& layout, const PictureGeometry& geometry, Canvas& canvas) {
  Walk(layout, geometry, canvas).Draw();
}

int ComponentAt(const FormLayout& layout, const PictureGeometry& geometry, int x, int y) {
  if (x >= 0 && y >= 0 && x < geometry.windowWidth && y < geometry.windowHeight) {
    const int cx = x - geometry.clientLeft, cy = y - geometry.clientTop;
    if (cx >= 0 && cy >= 0 && cx < layout.clientWidth && cy < layout.clientHeight)
      if (const int control = ControlAt(layout, cx, cy); control >= 0)
        return layout.controls[static_cast<std::size_t>(control)].component;
    return 0;
  }
  for (std::size_t i = 0; i < geometry.trayIcons.size(); ++i)
    if (geometry.trayIcons[i].Contains(x, y)) return layout.tray[i].component;
  return -1;
}

}  // namespace quarlin
