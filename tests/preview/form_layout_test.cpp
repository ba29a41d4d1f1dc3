// The layout of small form texts: the property lines as the layout reads them, where the rules
// put each control, what it shows, and the hit test. Where the LCL puts the same controls is
// the layout mode of the round trip (tests/preview/forms).
#include "preview/form_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/form_properties.h"
#include "readers/form_file.h"

namespace quarlin::testing {
namespace {

using ::testing::ElementsAre;

FormLayout Lay(const std::string& text) {
  LineList lines;
  lines.AssignText(text);
  return LayOutForm(lines);
}

const LayoutControl& Named(const FormLayout& layout, const std::string& name) {
  for (const LayoutControl& control : layout.controls)
    if (control.name == name) return control;
  throw std::runtime_error("no control " + name);
}

std::string Box(const LayoutRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// A form of 400 x 300 around `body`.
std::string Form(const std::string& body) {
  return "object F: TForm\n  ClientWidth = 400\n  ClientHeight = 300\n" + body + "end\n";
}

std::string Control(const std::string& name, const std::string& cls, int l, int t, int w, int h,
                    const std::string& more = "", const std::string& children = "") {
  return "object " + name + ": " + cls + "\n  Left = " + std::to_string(l) + "\n  Top = " + std::to_string(t) +
         "\n  Width = " + std::to_string(w) + "\n  Height = " + std::to_string(h) + "\n" + more + children + "end\n";
}

TEST(FormProperties, ReadsEachKindOfValueOfTheComponentsOwnLines) {
  LineList lines;
  lines.AssignText(
      "object F: TForm\n"
      "  Caption = 'It''s'#13#10'two' +\n"
      "    ' lines'#8364\n"
      "  Hint = \n"
      "    'joined' +\n"
      "    ' later'\n"
      "  Anchors = [akLeft, akRight]\n"
      "  Items.Strings = (\n"
      "    'one'\n"
      "    'long' +\n"
      "    ' two'\n"
      "    'three')\n"
      "  Data = {\n"
      "    0A0B\n"
      "    FF}\n"
      "  Columns = <\n"
      "    item\n"
      "      Width = 99\n"
      "    end>\n"
      "  Width = -12\n"
      "  object Child: TButton\n"
      "    Height = 7\n"
      "  end\n"
      "end\n");
  FormModel model(lines);
  ComponentProperties form(model, 0);
  EXPECT_EQ(form.Text("Caption"), "It's\r\ntwo lines\xE2\x82\xAC");
  EXPECT_EQ(form.Text("Hint"), "joined later");
  EXPECT_THAT(*form.Set("anchors"), ElementsAre("akLeft", "akRight"));
  EXPECT_THAT(form.Strings("Items.Strings"), ElementsAre("one", "long two", "three"));
  EXPECT_EQ(form.Find("Data")->bytes, std::string("\x0A\x0B\xFF"));
  EXPECT_EQ(form.Integer("Width"), -12);  // the item's Width is the collection's, not the form's
  EXPECT_FALSE(form.Has("Height"));       // the child's
  EXPECT_EQ(ComponentProperties(model, 1).Integer("Height"), 7);
}

TEST(FormLayout, AlignedControlsShareTheClientAreaInTheVclsOrder) {
  // Top and bottom ones first, each kind by its designed place, then left and right ones, then
  // the client one; a hidden one takes no room.
  const FormLayout layout = Lay(Form(Control("Bottom", "TPanel", 0, 0, 10, 30, "  Align = alBottom\n") +
                                     Control("Second", "TPanel", 0, 50, 10, 20, "  Align = alTop\n") +
                                     Control("First", "TPanel", 0, 0, 10, 40, "  Align = alTop\n") +
                                     Control("Right", "TPanel", 0, 0, 60, 10, "  Align = alRight\n") +
                                     Control("Gone", "TPanel", 0, 0, 70, 10, "  Align = alLeft\n  Visible = False\n") +
                                     Control("Left", "TPanel", 0, 0, 50, 10, "  Align = alLeft\n") +
                                     Control("Rest", "TPanel", 0, 0, 1, 1, "  Align = alClient\n")));
  const std::pair<const char*, const char*> expected[] = {
      {"First", "0,0 400x40"},    {"Second", "0,40 400x20"},  {"Bottom", "0,270 400x30"},
      {"Left", "0,60 50x210"},    {"Right", "340,60 60x210"}, {"Rest", "50,60 290x210"}};
  for (const auto& [name, box] : expected) EXPECT_EQ(Box(Named(layout, name).rect), box) << name;
  EXPECT_FALSE(Named(layout, "Gone").shown);
}

TEST(FormLayout, TheFormsSizeAndTheAlignOfClassesAsTheLclTakesThem) {
  // A tool bar goes to the top, a status bar to the bottom and a splitter to the left unless
  // the form says otherwise; a form without ClientWidth is as wide inside as its Width; its
  // constraints hold its client area.
  const FormLayout layout = Lay("object F: TForm\n  Width = 300\n  Height = 100\n  Constraints.MinHeight = 200\n" +
                                Control("Bar", "TToolBar", 0, 0, 300, 26) + Control("Status", "TStatusBar", 0, 0, 300, 20) +
                                Control("Split", "TSplitter", 90, 0, 5, 10) + Control("Rest", "TPanel", 0, 0, 1, 1, "  Align = alClient\n") +
                                "end\n");
  EXPECT_EQ(layout.clientWidth, 300);
  EXPECT_EQ(layout.clientHeight, 200);
  EXPECT_EQ(Box(Named(layout, "Bar").rect), "0,0 300x26");
  EXPECT_EQ(Box(Named(layout, "Status").rect), "0,180 300x20");
  EXPECT_EQ(Box(Named(layout, "Split").rect), "0,26 5x154");
  EXPECT_EQ(Box(Named(layout, "Rest").rect), "5,26 295x154");
  EXPECT_TRUE(Named(layout, "Status").sizedByText);  // as high as its font makes it
}

TEST(FormLayout, BoxesThatFollowTextMetricsAreMarkedByTheChainThatMakesThemSo) {
  // Wide sizes itself and its right edge is held to the form's: its left comes from its text,
  // and so does whatever hangs on its edges. An AutoSize label held at its top left keeps its
  // place; a status bar at the bottom begins where its height ends; a form that sizes itself
  // gives its right edge to what is anchored there.
  const std::string wide = "  AnchorSideRight.Control = F\n  AnchorSideRight.Side = asrBottom\n"
                           "  Anchors = [akTop, akRight]\n  AutoSize = True\n";
  const FormLayout layout = Lay(Form(
      Control("Wide", "TButton", 290, 10, 100, 25, wide) +
      Control("Below", "TButton", 20, 41, 75, 25, "  AnchorSideTop.Control = Wide\n  AnchorSideTop.Side = asrBottom\n") +
      Control("Beside", "TListBox", 10, 80, 160, 100, "  AnchorSideRight.Control = Wide\n  Anchors = [akTop, akLeft, akRight]\n") +
      Control("AtLeft", "TButton", 10, 200, 75, 25, "  AnchorSideLeft.Control = Wide\n") +
      Control("Plain", "TLabel", 10, 240, 40, 14, "  Anchors = [akLeft, akBottom]\n") +
      Control("Status", "TStatusBar", 0, 0, 400, 20) + Control("Rest", "TPanel", 0, 0, 1, 1, "  Align = alClient\n")));
  struct Case {
    const char* name;
    bool sized, placed;
  } cases[] = {{"Wide", true, true},    {"Below", false, true}, {"Beside", true, false}, {"AtLeft", false, true},
               {"Plain", true, false},  {"Status", true, true}, {"Rest", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Named(layout, c.name).sizedByText, c.sized);
    EXPECT_EQ(Named(layout, c.name).placedByText, c.placed);
    EXPECT_EQ(Named(layout, c.name).exact, !c.sized && !c.placed);
  }

  const FormLayout grown = Lay("object F: TForm\n  AutoSize = True\n  ClientWidth = 400\n  ClientHeight = 300\n" +
                               Control("Fixed", "TButton", 10, 10, 75, 25) +
                               Control("Right", "TButton", 300, 10, 75, 25, "  Anchors = [akTop, akRight]\n") +
                               Control("Across", "TEdit", 10, 50, 300, 25, "  Anchors = [akTop, akLeft, akRight]\n  AutoSize = False\n") +
                               "end\n");
  EXPECT_FALSE(Named(grown, "Fixed").placedByText || Named(grown, "Fixed").sizedByText);
  // Sizing itself, the form moves its controls together to its ChildSizing spacing (none here).
  EXPECT_EQ(Box(Named(grown, "Fixed").rect), "0,0 75x25");
  EXPECT_EQ(Box(Named(grown, "Across").rect), "0,40 300x25");
  EXPECT_TRUE(Named(grown, "Right").placedByText);
  EXPECT_TRUE(Named(grown, "Across").sizedByText && !Named(grown, "Across").placedByText);
}

TEST(FormLayout, ContainersPlaceTheirChildrenInTheirClientAreas) {
  const struct {
    const char* what;
    std::string form;
    const char* child;
    const char* box;
  } cases[] = {
      {"a panel's aligned child stays inside its bevels and border",
       Form(Control("P", "TPanel", 10, 20, 200, 100, "  BorderWidth = 3\n  BevelInner = bvLowered\n",
                    Control("C", "TPanel", 0, 0, 5, 30, "  Align = alTop\n"))),
       "C", "15,25 190x30"},
      {"a panel's other child is placed from its top left corner",
       Form(Control("P", "TPanel", 10, 20, 200, 100, "  BorderWidth = 3\n", Control("C", "TButton", 4, 5, 50, 20))),
       "C", "14,25 50x20"},
      {"a group box's child is placed below its caption",
       Form("  Font.Height = -12\n" + Control("G", "TGroupBox", 10, 10, 200, 150, "  Caption = 'G'\n",
                                              Control("C", "TButton", 10, 20, 75, 25))),
       "C", "22,45 75x25"},
      {"and below a thin top without one",
       Form("  Font.Height = -12\n" + Control("G", "TGroupBox", 10, 10, 200, 150, "", Control("C", "TButton", 10, 20, 75, 25))),
       "C", "22,32 75x25"},
      {"a scroll box's child inside its border",
       Form(Control("S", "TScrollBox", 10, 10, 200, 150, "", Control("C", "TButton", 10, 10, 75, 25))), "C",
       "22,22 75x25"},
      {"an anchored child keeps its distance to the edge of a parent that grew",
       Form(Control("P", "TPanel", 0, 0, 300, 200, "  Align = alClient\n",
                    Control("C", "TButton", 10, 10, 280, 25, "  Anchors = [akLeft, akTop, akRight]\n") +
                        Control("D", "TButton", 215, 165, 75, 25, "  Anchors = [akRight, akBottom]\n"))),
       "C", "10,10 380x25"},
      {"and one anchored right and bottom moves with the corner",
       Form(Control("P", "TPanel", 0, 0, 300, 200, "  Align = alClient\n",
                    Control("D", "TButton", 215, 165, 75, 25, "  Anchors = [akRight, akBottom]\n"))),
       "D", "315,265 75x25"},
  };
  for (const auto& c : cases) EXPECT_EQ(Box(Named(Lay(c.form), c.child).rect), c.box) << c.what;
}

TEST(FormLayout, APageControlShowsItsActivePageAlone) {
  const std::string sheets = "object A: TTabSheet\n  Caption = '&Alpha'\n" + Control("OnA", "TButton", 1, 1, 9, 9) +
                             "end\nobject B: TTabSheet\n  Caption = 'Beta'\n" + Control("OnB", "TButton", 4, 6, 20, 10) +
                             "end\nobject C: TTabSheet\n  TabVisible = False\nend\n";
  const FormLayout layout =
      Lay(Form("  Font.Height = -12\n" + Control("Pages", "TPageControl", 10, 10, 300, 200, "  ActivePage = B\n", sheets)));
  const LayoutControl& pages = Named(layout, "Pages");
  EXPECT_THAT(pages.tabs, ElementsAre("Alpha", "Beta"));
  EXPECT_EQ(pages.activeTab, 1);
  EXPECT_EQ(Box(Named(layout, "B").rect), "12,37 296x171");  // below tabs as high as the font makes them
  EXPECT_TRUE(Named(layout, "B").shown);
  EXPECT_TRUE(Named(layout, "OnB").shown);
  EXPECT_EQ(Box(Named(layout, "OnB").rect), "16,43 20x10");
  EXPECT_FALSE(Named(layout, "A").shown);
  EXPECT_FALSE(Named(layout, "OnA").shown);
  EXPECT_FALSE(Named(layout, "C").shown);
  // Without an active page the first is shown.
  const FormLayout first = Lay(Form(Control("Pages", "TPageControl", 10, 10, 300, 200, "", sheets)));
  EXPECT_TRUE(Named(first, "A").shown);
  EXPECT_FALSE(Named(first, "B").shown);
}

// A page control of a class the layout does not know is found by what it holds and says: pages
// alone (tab sheets, or components of no size whose classes are no controls it knows) and the
// page it shows, or pages whose classes name them so. What lies on its pages is laid out, and
// ShowPage turns to another.
TEST(FormLayout, APageControlOfAnyClassIsFoundByThePagesItHolds) {
  const std::string button = Control("OnFirst", "TButton", 8, 8, 75, 25);
  struct Case {
    std::string holder, pages;
    const char* tabs;  // "" for no page control
    int shown;         // the page shown
  };
  const Case cases[] = {
      // Delphi's notebook of nameless pages, and one of another library's, show the page named.
      {"TNotebook\n  PageIndex = 1", "object TPage\n  Caption = 'One'\n" + button + "end\nobject TPage\n  Caption = 'Two'\nend\n",
       "One Two", 1},
      {"TFancyBook\n  PageIndex = 1", "object TFancyLeaf\n  Caption = 'One'\n" + button + "end\nobject TFancyLeaf\nend\n",
       "One Unnamed2", 1},
      // The LCL's notebook reads PageIndex before its pages, and shows the first.
      {"TNotebook\n  PageIndex = 1", "object P1: TPage\n" + button + "end\nobject P2: TPage\nend\n", "P1 P2", 0},
      {"TJvPageControl", "object S1: TTabSheet\n" + button + "end\nobject S2: TTabSheet\nend\n", "S1 S2", 0},
      {"TPageControl\n  ActivePage = S2", "object S1: TMyTabSheet\n" + button + "end\nobject S2: TMyTabSheet\nend\n",
       "S1 S2", 1},
      {"TAcmeTabs", "object S1: TAcmeSheet\n" + button + "end\n", "S1", 0},
      // Components of no size that nothing calls pages, or a control among them: no pages.
      {"TAcmeGrid", "object Level1: TAcmeGridLevel\nend\n", "", -1},
      {"TAcmeBook\n  PageIndex = 0", "object P1: TAcmePage\nend\n" + Control("Inner", "TAcmeThing", 1, 1, 5, 5), "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    const std::string text = Form("object Book: " + c.holder + "\n  Left = 10\n  Top = 10\n  Width = 300\n  Height = 200\n" +
                                  c.pages + "end\n");
    FormLayout layout = Lay(text);
    const LayoutControl& book = Named(layout, "Book");
    if (std::string(c.tabs).empty()) {
      EXPECT_NE(book.look, ControlLook::PageControl);
      continue;
    }
    ASSERT_EQ(book.look, ControlLook::PageControl);
    std::string tabs;
    for (const std::string& tab : book.tabs) tabs += (tabs.empty() ? "" : " ") + tab;
    EXPECT_EQ(tabs, c.tabs);
    EXPECT_EQ(book.activeTab, c.shown);
    EXPECT_TRUE(layout.tray.empty());
    EXPECT_EQ(Named(layout, "OnFirst").shown, c.shown == 0);
    // A notebook's pages fill it, its tabs over them; a page control's lie below its tabs.
    const LayoutControl& page = layout.controls[static_cast<std::size_t>(&book - layout.controls.data()) + 1];
    EXPECT_EQ(book.tabsOverPages, page.rect.top == book.rect.top);
    EXPECT_EQ(page.rect.top, book.tabsOverPages ? 10 : 10 + book.tabHeight + 2);
    // Turning to the first page shows it and what lies on it.
    ShowPage(layout, static_cast<int>(&book - layout.controls.data()), 0);
    EXPECT_TRUE(Named(layout, "OnFirst").shown);
    EXPECT_TRUE(page.shown);
  }
}

// The caption bar's buttons, as the form's BorderStyle and BorderIcons ask for them.
TEST(FormLayout, TheBorderDecidesTheCaptionBarsButtons) {
  struct Case {
    const char* border;  // the form's lines
    const char* shown;   // its icon (i), close (x), help (?), maximise (M) and minimise (m); "." where greyed
  };
  const Case cases[] = {
      {"", "ix-Mm"},
      {"  BorderStyle = bsSingle\n", "ix-Mm"},
      {"  BorderStyle = bsDialog\n", "-x---"},
      {"  BorderStyle = bsDialog\n  BorderIcons = [biSystemMenu, biHelp]\n", "-x?--"},
      {"  BorderStyle = bsToolWindow\n", "-x---"},
      {"  BorderStyle = bsSizeToolWin\n", "-x---"},
      {"  BorderIcons = [biSystemMenu]\n", "ix---"},
      {"  BorderIcons = [biSystemMenu, biMinimize]\n", "ix-.m"},
      {"  BorderIcons = [biSystemMenu, biMaximize, biHelp]\n", "ix-M."},
      {"  BorderIcons = [biSystemMenu, biHelp]\n", "ix?--"},
      {"  BorderIcons = [biMinimize, biMaximize]\n", "-----"},
      {"  BorderIcons = []\n", "-----"},
  };
  for (const Case& c : cases) {
    const FormLayout::TitleBar bar = Lay(Form(c.border)).titleBar;
    const std::string shown = {bar.icon ? 'i' : '-', bar.close ? 'x' : '-', bar.help ? '?' : '-',
                               !bar.maximize ? '-' : bar.maximizeEnabled ? 'M' : '.',
                               !bar.minimize ? '-' : bar.minimizeEnabled ? 'm' : '.'};
    EXPECT_EQ(shown, c.shown) << c.border;
  }
}

TEST(FormLayout, TheFormsMenuBarAndItsComponentsThatAreNoControls) {
  const FormLayout layout = Lay(
      "object F: TForm\n  Caption = 'Main <1>'\n  ClientWidth = 300\n  ClientHeight = 200\n  Menu = Bar\n" +
      Control("Low", "TPanel", 0, 0, 10, 40, "  Align = alBottom\n") +
      "object Bar: TMainMenu\n  Left = 200\n  Top = 20\n  object M1: TMenuItem\n    Caption = '&File'\n"
      "    object M2: TMenuItem\n      Caption = 'Open'\n    end\n  end\n  object M3: TMenuItem\n    Caption = 'A&&B'\n"
      "  end\nend\nobject Tick: TTimer\nend\nobject Data: TSomeDataSet\n  Left = 5\n  Top = 6\nend\nend\n");
  EXPECT_EQ(layout.caption, "Main <1>");
  EXPECT_THAT(layout.menu, ElementsAre("File", "A&B"));
  EXPECT_GT(layout.menuHeight, 0);
  // The menu bar takes its height from the client area the form gives, as the LCL shows it.
  EXPECT_EQ(layout.clientHeight, 200 - layout.menuHeight);
  EXPECT_EQ(Box(Named(layout, "Low").rect), "0," + std::to_string(160 - layout.menuHeight) + " 300x40");
  ASSERT_EQ(layout.tray.size(), 3u);  // the menu's items are the menu's, not the tray's
  EXPECT_EQ(layout.tray[0].name, "Bar");
  EXPECT_TRUE(layout.tray[0].designed);
  EXPECT_EQ(layout.tray[0].left, 200);
  EXPECT_EQ(layout.tray[1].name, "Tick");
  EXPECT_FALSE(layout.tray[1].designed);
  EXPECT_EQ(layout.tray[2].className, "TSomeDataSet");  // a class it does not know, with no size
  EXPECT_EQ(layout.controls.size(), 1u);
}

TEST(FormLayout, WhatEachControlShows) {
  // A picture's bytes after the class name (and the size some classes write before them).
  auto hex = [](const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) text += std::string{digits[b >> 4], digits[b & 15]};
    return text;
  };
  const std::string bitmap = "BM\x10\0\0\0rest";
  const std::string png = "\x89PNG\r\n\x1A\nxyz";
  const FormLayout layout = Lay(Form(
      "  Font.Name = 'Arial'\n  Font.Height = -13\n  Color = clBtnFace\n" +
      Control("Bmp", "TImage", 0, 0, 10, 10, "  Picture.Data = {\n    07544269746D6170" + hex(std::string("\x0A\0\0\0", 4)) +
                                             hex(bitmap) + "}\n") +
      Control("Png", "TImage", 0, 0, 10, 10, "  Picture.Data = {\n    0954506E67496D616765" + hex(png) + "}\n") +
      Control("Check", "TCheckBox", 0, 0, 10, 10, "  Caption = '&Save'\n  Checked = True\n  Font.Style = [fsBold]\n") +
      Control("Ed", "TEdit", 0, 0, 10, 10, "  Text = 'a&b'\n  Color = $000000FF\n") +
      Control("List", "TListBox", 0, 0, 10, 10, "  Items.Strings = (\n    'x'\n    'y')\n  ItemIndex = 1\n") +
      Control("Mine", "TMyWidget", 0, 0, 10, 10) +
      Control("Auto", "TLabel", 0, 0, 10, 10, "  Caption = 'L'\n") +
      Control("Fixed", "TLabel", 0, 0, 10, 10, "  AutoSize = False\n  Font.Color = -16777201\n") +
      // Loading a form copies no name into a text: what the form does not store is empty.
      Control("Button1", "TButton", 0, 0, 10, 10) + Control("Panel1", "TPanel", 0, 0, 10, 10) +
      Control("Memo1", "TMemo", 0, 0, 10, 10)));
  EXPECT_EQ(Named(layout, "Bmp").pictureFormat, PictureFormat::Bmp);
  EXPECT_EQ(Named(layout, "Bmp").picture, bitmap);
  EXPECT_EQ(Named(layout, "Png").pictureFormat, PictureFormat::Png);
  EXPECT_EQ(Named(layout, "Png").picture, png);
  const LayoutControl& check = Named(layout, "Check");
  EXPECT_EQ(check.look, ControlLook::CheckBox);
  EXPECT_EQ(check.text, "Save");
  EXPECT_TRUE(check.checked);
  EXPECT_TRUE(check.font.bold);
  EXPECT_EQ(check.font.name, "Arial");  // the rest of the font from the form
  EXPECT_EQ(check.font.height, 13);
  EXPECT_EQ(Named(layout, "Ed").text, "a&b");  // an edit's text has no accelerator
  EXPECT_EQ(Named(layout, "Ed").color, 0xFF0000u);
  EXPECT_EQ(Named(layout, "List").color, 0xFFFFFFu);  // clWindow
  EXPECT_THAT(Named(layout, "List").items, ElementsAre("x", "y"));
  EXPECT_EQ(Named(layout, "List").itemIndex, 1);
  EXPECT_EQ(Named(layout, "Mine").look, ControlLook::Box);
  EXPECT_FALSE(Named(layout, "Mine").exact);
  EXPECT_TRUE(Named(layout, "Auto").sizedByText);
  EXPECT_FALSE(Named(layout, "Auto").exact);
  EXPECT_TRUE(Named(layout, "Fixed").exact);
  EXPECT_EQ(Named(layout, "Fixed").font.color, 0xF0F0F0u);  // a system colour by its number
  EXPECT_EQ(Named(layout, "Fixed").color, 0xF0F0F0u);
  EXPECT_EQ(Named(layout, "Button1").text, "");
  EXPECT_EQ(Named(layout, "Panel1").text, "");
  EXPECT_THAT(Named(layout, "Memo1").items, ElementsAre());
}

TEST(FormLayout, TheHitTestFindsTheTopmostShownControlInItsVisiblePart) {
  const FormLayout layout = Lay(Form(
      Control("Box", "TScrollBox", 10, 10, 100, 100, "", Control("Wide", "TPanel", 0, 0, 300, 20)) +
      Control("Over", "TButton", 50, 50, 20, 20) + Control("Hidden", "TButton", 0, 200, 50, 50, "  Visible = False\n")));
  const auto at = [&](int x, int y) {
    const int index = ControlAt(layout, x, y);
    return index < 0 ? std::string("form") : layout.controls[static_cast<std::size_t>(index)].name;
  };
  EXPECT_EQ(at(20, 20), "Wide");
  EXPECT_EQ(at(150, 20), "form");  // Wide reaches there, but the scroll box clips it
  EXPECT_EQ(Box(Named(layout, "Wide").visible), "12,12 96x20");
  EXPECT_EQ(at(55, 55), "Over");
  EXPECT_EQ(at(40, 40), "Box");
  EXPECT_EQ(at(10, 210), "form");
  EXPECT_EQ(layout.controls[static_cast<std::size_t>(ControlAt(layout, 55, 55))].component, 3);
}

TEST(FormLayout, FormsWithoutTheirSizesOrWithBrokenValuesStillLayOut) {
  const FormLayout layout = Lay("object F: TForm\n  Width = 0\n  Height = 'x'\n  object B: TButton\n    Left = 99999999999\n"
                                "    Width = -5\n    Align = alWhatever\n  end\nend\n");
  ASSERT_EQ(layout.controls.size(), 1u);
  EXPECT_GE(layout.clientWidth, 0);
  EXPECT_GE(layout.clientHeight, 0);
  EXPECT_GE(layout.controls[0].rect.width, 0);
  EXPECT_THROW(LayOutFormFile("not a form"), EFormFileError);
}

// Sizes no picture can have are refused, saying which; fonts are taken no higher than a font
// may be; boxes nested far out stay within reach, and what shows of them is what would.
TEST(FormLayout, ExtremeSizesAreRefusedOrKeptWithinReach) {
  for (const char* side : {"ClientWidth = 2147483647", "ClientHeight = -9223372036854775808", "Width = 1000001"}) {
    try {
      Lay(std::string("object F: TForm\n  ") + side + "\nend\n");
      ADD_FAILURE() << side << " was drawn";
    } catch (const EPictureError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string(side).substr(0, std::string(side).find(' '))));
      EXPECT_THAT(e.what(), ::testing::HasSubstr("too large to draw"));
    }
  }
  const FormLayout fonts = Lay(Form("  Font.Height = -2147483648\n" + Control("A", "TLabel", 0, 0, 9, 9) +
                                    Control("B", "TLabel", 0, 0, 9, 9, "  Font.Size = 9223372036854775807\n") +
                                    Control("C", "TLabel", 0, 0, 9, 9, "  Font.Height = 9223372036854775807\n")));
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(Named(fonts, name).font.height, kLargestFont) << name;
  // Each level a million pixels farther out, and stretched by its anchors.
  std::string nested = Control("Inner", "TButton", 10, 10, 20, 20);
  for (int level = 0; level < 200; ++level)
    nested = Control("P" + std::to_string(level), "TPanel", 1000000, -1000000, 1000000, 1000000,
                     "  Anchors = [akLeft, akTop, akRight, akBottom]\n", nested);
  const FormLayout far = Lay("object F: TForm\n  ClientWidth = 1000000\n  ClientHeight = 1000000\n" + nested + "end\n");
  for (const LayoutControl& control : far.controls) {
    EXPECT_GE(control.rect.left, -kFarthest);
    EXPECT_LE(static_cast<long long>(control.rect.left) + control.rect.width, kFarthest);
    EXPECT_LE(static_cast<long long>(control.rect.top) + control.rect.height, kFarthest);
    EXPECT_GE(control.rect.width, 0);
  }
  EXPECT_TRUE(Named(far, "Inner").visible.Empty());
}

}  // namespace
}  // namespace quarlin::testing
