// Where the form puts its controls: each component's box, worked out from the form text the
// generator reads (its Left, Top, Width and Height, its Align and Anchors, its parent's client
// area), with what a plain drawing of the form needs to know of it (its look, its text, its
// items, its font and colour, its picture). Nothing here draws; form_svg.h draws a layout as SVG
// and the desktop app paints the same layout.
//
// Coordinates are pixels in the form's client area: (0, 0) is the top left corner below the
// caption bar and the menu bar, as the form's ClientWidth and ClientHeight measure it. The menu
// bar lies above that, at negative y (-menuHeight .. 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/form_model.h"
#include "preview/bitmap.h"
#include "support/errors.h"
#include "support/line_list.h"

namespace quarlin {

struct CodePage;

// A form whose picture cannot be drawn: the message says which of its sizes is beyond what a
// picture may have, `kLargestPictureSide` pixels a side.
class EPictureError : public QuarlinError {
 public:
  using QuarlinError::QuarlinError;
};
inline constexpr int kLargestPictureSide = 1000000;

struct LayoutRect {
  int left = 0, top = 0, width = 0, height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  // The part both rectangles cover; an empty rectangle (width or height 0) where they do not meet.
  LayoutRect Intersect(const LayoutRect& other) const;
  bool operator==(const LayoutRect&) const = default;
};

// How a control is drawn: the standard looks, and Box (a box with its class and name) for
// anything else.
enum class ControlLook : std::uint8_t {
  Box,
  Button,       // TButton, TBitBtn, TSpeedButton and the like: a raised box, its caption centred
  Edit,         // a sunken box and its text
  Label,        // its caption alone
  CheckBox,     // a square mark and its caption
  RadioButton,  // a round mark and its caption
  GroupBox,     // a frame with its caption in the top edge
  Panel,        // a raised bevel, its caption centred
  ListBox,      // a sunken box of item lines
  ComboBox,     // an edit with a drop-down arrow
  Memo,         // a sunken box of text lines
  Grid,         // a sunken box of cells
  Image,        // its picture, or a dashed frame without one
  PageControl,  // a row of tabs over the active page
  TabSheet,     // one page of a page control
  ScrollBox,    // a sunken box that clips its children
  Bevel,        // a lowered or raised frame
  Shape,        // a rectangle or ellipse of its brush colour
};

enum class TextAlignment : std::uint8_t { Left, Center, Right };

enum class GlyphPlace : std::uint8_t { Left, Right, Top, Bottom };

// Colours are 0xRRGGBB, the form's colour names and system colours (clBtnFace, clWindow)
// resolved to what a standard Windows theme shows.
using LayoutColor = std::uint32_t;

struct LayoutFont {
  std::string name = "Tahoma";  // the form's Font.Name
  int height = 11;              // in pixels, as a positive number (the form's Font.Height is -11)
  bool bold = false, italic = false, underline = false, strikeOut = false;
  LayoutColor color = 0x000000;
};

// The graphic of a picture, named by the class at the head of its Picture.Data.
enum class PictureFormat : std::uint8_t { None, Bmp, Ico, Png, Jpeg };

struct LayoutControl {
  int component = -1;  // into FormModel::Components()
  int parent = -1;     // into FormLayout::controls; -1 for a control placed on the form
  std::string name;
  std::string className;
  LayoutRect rect;     // in the form's client coordinates
  LayoutRect visible;  // the part of `rect` its parents leave visible (empty when none)
  // Whether it is shown: its own Visible (`ownVisible`), its parents' and a page control's
  // active page.
  bool shown = true;
  bool ownVisible = true;
  ControlLook look = ControlLook::Box;
  // Whether the layout could follow the rules that place it: false for classes it does not
  // know (whose own code may place or size them) and for sizes made from text metrics (an
  // AutoSize label keeps its designed size here).
  bool exact = true;
  // Why it is not: its size is made from text metrics (its own AutoSize sizes it from its text
  // or font, or an edge is held to a box so sized, or to the far side of a container that sizes
  // itself), its place too (below), or its parent (a tool bar, a status bar) arranges it by
  // rules of its own.
  bool sizedByText = false;
  bool placedByParent = false;
  // Its place comes from text metrics too: it is aligned or anchored, by a chain of boxes,
  // against one whose size is made from its text, or lies in a container sized from its
  // children's text. The layout keeps its designed place.
  bool placedByText = false;
  std::string text;                // its Caption or Text (UTF-8)
  std::vector<std::string> items;  // a list's or combo box's Items, a memo's Lines
  bool checked = false;
  TextAlignment alignment = TextAlignment::Left;
  bool wordWrap = false;  // its text is broken into lines as wide as it is
  LayoutFont font;
  LayoutColor color = 0xF0F0F0;
  // Its picture's graphic as a file of that format would hold it (Picture.Data less the class
  // name and size before it); empty for none. Its size, as its header gives it (0 where it
  // cannot be read), and how the image shows it: at its own size from the top left corner or
  // centred (`centered`), stretched to the box, or scaled keeping its proportions
  // (`proportional`: down to fit, and up too when stretched).
  std::string picture;
  PictureFormat pictureFormat = PictureFormat::None;
  int pictureWidth = 0, pictureHeight = 0;
  bool stretched = false, proportional = false, centered = false;
  // A button's glyph (a bit button's or speed button's, from its Glyph.Data), where it lies
  // beside its caption, and how far from it.
  Pixels glyph;
  GlyphPlace glyphPlace = GlyphPlace::Left;
  int glyphSpacing = 4;
  // A page control's tabs (its pages' captions, in order), the one shown (-1 for none), the
  // height of their row, and whether the row lies over the top of its pages (a notebook's, whose
  // pages fill it) rather than above them. A page's tab: its index among its page control's
  // tabs, -1 for a page whose tab is hidden.
  std::vector<std::string> tabs;
  int activeTab = -1;
  int tabHeight = 0;
  bool tabsOverPages = false;
  int page = -1;
  // A grid's columns and rows, fixed ones included, and its default cell size.
  int columns = 0, rows = 0, fixedColumns = 0, fixedRows = 0;
  int cellWidth = 64, cellHeight = 24;
  // A bevel's or shape's form: for a shape 0 rectangle, 1 ellipse, 2 rounded rectangle; for a
  // bevel 0 box, 1 frame, 2 top line, 3 bottom line, 4 left line, 5 right line, 6 spacer; a
  // bevel's lowered (true) or raised look.
  int shape = 0;
  bool lowered = true;
  // The item of its items that is chosen (a radio group's, a list's, a combo box's ItemIndex),
  // -1 for none.
  int itemIndex = -1;
  // A shape's brush and pen colours.
  LayoutColor brushColor = 0xFFFFFF, penColor = 0x000000;
};

// A component that is not a control (a dialog, a timer, a menu, an image list, a data set):
// shown as a small icon in a row below the form.
struct TrayComponent {
  int component = -1;  // into FormModel::Components()
  std::string name;
  std::string className;
  // Where its icon goes, in the form's client coordinates: the designer's Left and Top where
  // the form gives them, else in a row.
  int left = 0, top = 0;
  bool designed = false;  // the form gave Left and Top
};

struct FormLayout {
  std::string name;
  std::string className;
  std::string caption;
  int clientWidth = 0, clientHeight = 0;
  // The form's AutoSize is on: the LCL makes its size from its controls' (the layout keeps the
  // size the form gives).
  bool autoSized = false;
  LayoutColor color = 0xF0F0F0;
  LayoutFont font;
  // The main menu's top-level captions (the form's Menu), and the height of its bar (0 without).
  std::vector<std::string> menu;
  int menuHeight = 0;
  // The frame around the client area as drawn: the caption bar's height and the border's width.
  int captionHeight = 23;
  int borderWidth = 4;
  // What the caption bar shows besides the caption, as the form's BorderStyle and BorderIcons
  // ask: the form's icon at its left, and the buttons at its right: close, maximise and minimise
  // (both shown where either is asked for, the other one greyed), help.
  struct TitleBar {
    bool icon = true, close = true, minimize = true, maximize = true, help = false;
    bool minimizeEnabled = true, maximizeEnabled = true;
  } titleBar;
  // In paint order: parents before children, siblings in creation order.
  std::vector<LayoutControl> controls;
  std::vector<TrayComponent> tray;
};

// The layout of the form text `model` reads; EPictureError for a form too large to draw. Fonts
// are taken no higher than `kLargestFont` pixels, and boxes no farther from the form's corner
// than `kFarthest` (well outside any picture, so that what shows of them is what would).
inline constexpr int kLargestFont = 5000;
inline constexpr int kFarthest = 1 << 26;
FormLayout LayOutForm(const FormModel& model);
// The same from form text lines, as the generator has them.
FormLayout LayOutForm(const LineList& formText);
// The same from a form file of any kind (form_file.h), its 8-bit text read in `codePage` (nullptr:
// as the form tells) and shown in its characters (shown_text.h); EFormFileError when it is none.
FormLayout LayOutFormFile(std::string_view bytes, const CodePage* codePage = nullptr);

// The topmost shown control whose visible part holds (x, y), in client coordinates: its index
// into layout.controls, -1 for none (the form itself).
int ControlAt(const FormLayout& layout, int x, int y);

// Shows the page of tab `tab` of the page control `control` (into layout.controls): that page
// and what lies on it show as far as their own Visible and their parents let them, the other
// pages and what lies on them are hidden.
void ShowPage(FormLayout& layout, int control, int tab);

}  // namespace quarlin
