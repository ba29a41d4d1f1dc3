// The layout's rules: where each control lands, from its own properties and its parent's, and
// what it shows.
#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

#include "preview/form_layout.h"
#include "preview/form_properties.h"

namespace quarlin {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

enum class Align : std::uint8_t { None, Top, Bottom, Left, Right, Client, Custom };

Align ParseAlign(std::string_view value) {
  const std::string lower = Lower(value);
  if (lower == "altop") return Align::Top;
  if (lower == "albottom") return Align::Bottom;
  if (lower == "alleft") return Align::Left;
  if (lower == "alright") return Align::Right;
  if (lower == "alclient") return Align::Client;
  if (lower == "alcustom") return Align::Custom;
  return Align::None;
}

// What the layout knows of a class: its look, whether the LCL sizes it from its text unless its
// AutoSize is False (and what AutoSize is when the form does not say), and whether it is a
// component that is no control at all.
struct ClassRule {
  ControlLook look = ControlLook::Box;
  bool known = false;
  bool textSized = false;     // AutoSize, when on, sizes it from its text or font
  bool autoSizeOn = false;    // AutoSize's default
  bool nonVisual = false;
  bool arrangesChildren = false;  // a tool bar and the like place their children themselves
  bool tabless = false;           // a page control whose pages fill it: a notebook has no tabs
  bool firstPageShown = false;    // it reads the page it shows before its pages: the first shows
  Align align = Align::None;      // where it goes when the form does not say
};

const std::map<std::string, ClassRule>& ClassRules() {
  static const std::map<std::string, ClassRule> rules = [] {
    std::map<std::string, ClassRule> r;
    auto add = [&](std::initializer_list<const char*> names, ClassRule rule) {
      rule.known = true;
      for (const char* name : names) r[Lower(name)] = rule;
    };
    add({"TButton", "TBitBtn", "TSpeedButton", "TToggleBox", "TColorButton"}, {ControlLook::Button});
    add({"TEdit", "TMaskEdit", "TLabeledEdit", "TDBEdit", "TFileNameEdit", "TDirectoryEdit", "TDateEdit",
         "TEditButton", "TCalcEdit"},
        {ControlLook::Edit, true, true, true});
    add({"TSpinEdit", "TFloatSpinEdit", "TSpinEditEx"}, {ControlLook::Edit, true, true, true});
    add({"TLabel", "TDBText"}, {ControlLook::Label, true, true, true});
    add({"TStaticText"}, {ControlLook::Label, true, true, false});
    add({"TCheckBox", "TDBCheckBox"}, {ControlLook::CheckBox, true, true, true});
    add({"TRadioButton"}, {ControlLook::RadioButton, true, true, true});
    add({"TGroupBox", "TRadioGroup", "TCheckGroup", "TDBRadioGroup"}, {ControlLook::GroupBox});
    add({"TPanel", "TFlowPanel", "TGridPanel"}, {ControlLook::Panel});
    add({"TListBox", "TCheckListBox", "TDBListBox", "TFileListBox", "TDirectoryListBox"}, {ControlLook::ListBox});
    add({"TComboBox", "TDBComboBox", "TColorBox", "TDriveComboBox", "TFilterComboBox", "TDBLookupComboBox",
         "TComboBoxEx"},
        {ControlLook::ComboBox, true, true, true});
    add({"TMemo", "TDBMemo", "TRichEdit", "TRichMemo"}, {ControlLook::Memo});
    add({"TStringGrid", "TDrawGrid", "TDBGrid"}, {ControlLook::Grid});
    add({"TImage", "TDBImage"}, {ControlLook::Image});
    add({"TPageControl"}, {ControlLook::PageControl});
    // The LCL's notebook reads its PageIndex while it has no pages yet, and shows the first
    // page it is given; Delphi's, whose pages the form holds without names, the page it names.
    ClassRule notebook{ControlLook::PageControl};
    notebook.tabless = notebook.firstPageShown = true;
    add({"TNotebook"}, notebook);
    add({"TTabSheet", "TPage"}, {ControlLook::TabSheet});
    add({"TScrollBox"}, {ControlLook::ScrollBox});
    add({"TBevel"}, {ControlLook::Bevel});
    add({"TShape"}, {ControlLook::Shape});
    ClassRule splitter{ControlLook::Box};
    splitter.align = Align::Left;
    add({"TSplitter"}, splitter);
    add({"TTreeView", "TListView", "TProgressBar", "TTrackBar", "TPaintBox", "TUpDown",
         "THeaderControl", "TTabControl", "TDateTimePicker", "TMonthCalendar", "TCalendar", "TScrollBar",
         "TAnimate", "THotKey", "TDBNavigator", "TValueListEditor", "TShellTreeView",
         "TShellListView", "TPairSplitter", "TPairSplitterSide", "TArrow", "TFrame"},
        {ControlLook::Box});
    ClassRule arranger{ControlLook::Box};
    arranger.arrangesChildren = true;
    add({"TControlBar", "TToolButton"}, arranger);
    arranger.align = Align::Top;
    add({"TToolBar", "TCoolBar"}, arranger);
    // A status bar and the LCL's button panel are as high as their font makes them.
    arranger.align = Align::Bottom;
    arranger.textSized = arranger.autoSizeOn = true;
    add({"TStatusBar", "TButtonPanel"}, arranger);
    ClassRule nonVisual;
    nonVisual.nonVisual = true;
    add({"TMainMenu", "TPopupMenu", "TMenuItem", "TOpenDialog", "TSaveDialog", "TFontDialog", "TColorDialog",
         "TPrintDialog", "TPrinterSetupDialog", "TPageSetupDialog", "TFindDialog", "TReplaceDialog",
         "TOpenPictureDialog", "TSavePictureDialog", "TSelectDirectoryDialog", "TTimer", "TImageList", "TActionList",
         "TAction", "TDataSource", "TTable", "TQuery", "TDatabase", "TClientDataSet", "TApplicationEvents",
         "TXPManifest", "TIdleTimer", "TIniPropStorage", "TXMLPropStorage", "TSQLQuery", "TSQLTransaction",
         "TSQLite3Connection", "TDbf", "TMemDataset", "TBufDataset", "TPopupNotifier", "TTrayIcon", "TCalculatorDialog",
         "TCalendarDialog", "TTaskDialog", "TFileOpen", "TFileSaveAs", "TEditCut", "TEditCopy", "TEditPaste"},
        nonVisual);
    return r;
  }();
  return rules;
}

ClassRule RuleOf(std::string_view className) {
  const auto& rules = ClassRules();
  const auto found = rules.find(Lower(className));
  return found != rules.end() ? found->second : ClassRule{};
}

// The Windows system colours by their index, as a standard theme shows them.
LayoutColor SystemColor(unsigned index) {
  static const LayoutColor colors[] = {
      0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
      0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
      0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7,
      0xF0F0F0};
  return index < std::size(colors) ? colors[index] : 0xF0F0F0;
}

constexpr LayoutColor kBtnFace = 0xF0F0F0, kWindow = 0xFFFFFF;

// A colour value: a name (clRed, clBtnFace), or a number ($00BBGGRR, or a system colour's
// index with the high byte set). nullopt for none, clNone and clDefault.
std::optional<LayoutColor> ParseColor(std::string_view value) {
  if (value.empty()) return std::nullopt;
  static const std::map<std::string, LayoutColor> named = {
      {"clblack", 0x000000},     {"clmaroon", 0x800000}, {"clgreen", 0x008000},   {"clolive", 0x808000},
      {"clnavy", 0x000080},      {"clpurple", 0x800080}, {"clteal", 0x008080},    {"clgray", 0x808080},
      {"clsilver", 0xC0C0C0},    {"clred", 0xFF0000},    {"cllime", 0x00FF00},    {"clyellow", 0xFFFF00},
      {"clblue", 0x0000FF},      {"clfuchsia", 0xFF00FF}, {"claqua", 0x00FFFF},   {"clwhite", 0xFFFFFF},
      {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xA6CAF0}, {"clcream", 0xFFFBF0}, {"clmedgray", 0xA4A0A0},
      {"clltgray", 0xC0C0C0},    {"cldkgray", 0x808080}};
  static const std::map<std::string, unsigned> system = {
      {"clscrollbar", 0},        {"clbackground", 1},   {"clactivecaption", 2},     {"clinactivecaption", 3},
      {"clmenu", 4},             {"clwindow", 5},       {"clwindowframe", 6},       {"clmenutext", 7},
      {"clwindowtext", 8},       {"clcaptiontext", 9},  {"clactiveborder", 10},     {"clinactiveborder", 11},
      {"clappworkspace", 12},    {"clhighlight", 13},   {"clhighlighttext", 14},    {"clbtnface", 15},
      {"clbtnshadow", 16},       {"clgraytext", 17},    {"clbtntext", 18},          {"clinactivecaptiontext", 19},
      {"clbtnhighlight", 20},    {"cl3ddkshadow", 21},  {"cl3dlight", 22},          {"clinfotext", 23},
      {"clinfobk", 24},          {"clhotlight", 26},    {"clgradientactivecaption", 27},
      {"clgradientinactivecaption", 28}, {"clmenuhighlight", 29}, {"clmenubar", 30}, {"clform", 15}};
  const std::string lower = Lower(value);
  if (const auto found = named.find(lower); found != named.end()) return found->second;
  if (const auto found = system.find(lower); found != system.end()) return SystemColor(found->second);
  std::optional<long long> number;
  if (value.front() == '$') {
    unsigned long long hex = 0;
    for (char c : value.substr(1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      hex = hex * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    number = static_cast<long long>(hex);
  } else {
    number = ParseFormInteger(value);
  }
  if (!number) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(*number);
  if (bits == 0x1FFFFFFF || bits == 0x20000000) return std::nullopt;  // clNone, clDefault
  if (bits & 0xFF000000) return SystemColor(bits & 0xFF);
  return ((bits & 0xFF) << 16) | (bits & 0xFF00) | ((bits >> 16) & 0xFF);
}

void ApplyFont(const ComponentProperties& own, LayoutFont& font, int pixelsPerInch) {
  if (auto name = own.Text("Font.Name")) font.name = *name;
  // In pixels: a negative Height as it is, a positive one less its leading, a Size in points;
  // each as high as a font may be at most.
  const auto pixels = [](double height) { return static_cast<int>(std::clamp(height, 1.0, double(kLargestFont))); };
  if (auto height = own.Integer("Font.Height")) {
    if (*height < 0) font.height = pixels(-static_cast<double>(*height));
    else if (*height > 0) font.height = pixels(static_cast<double>(*height) * 4 / 5);
  } else if (auto size = own.Integer("Font.Size")) {
    if (*size > 0) font.height = pixels(static_cast<double>(*size) * pixelsPerInch / 72);
  }
  if (auto style = own.Set("Font.Style")) {
    font.bold = font.italic = font.underline = font.strikeOut = false;
    for (const std::string& member : *style) {
      const std::string lower = Lower(member);
      font.bold = font.bold || lower == "fsbold";
      font.italic = font.italic || lower == "fsitalic";
      font.underline = font.underline || lower == "fsunderline";
      font.strikeOut = font.strikeOut || lower == "fsstrikeout";
    }
  }
  if (auto color = ParseColor(own.Identifier("Font.Color"))) font.color = *color;
}

// A caption's text as shown: "&" marks the accelerator and is not drawn, "&&" is one "&".
std::string WithoutAccelerator(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') shown += '&', ++i;
      continue;
    }
    shown += caption[i];
  }
  return shown;
}

// The size of a control's picture, as the graphic's header gives it; 0 by 0 where it cannot be
// read.
void PictureSize(LayoutControl& control) {
  const std::string_view bytes = control.picture;
  const auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
  const auto little = [&](std::size_t at, int size) {
    unsigned long value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | byte(at + static_cast<std::size_t>(i));
    return value;
  };
  const auto big = [&](std::size_t at, int size) {
    unsigned long value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | byte(at + static_cast<std::size_t>(i));
    return value;
  };
  long width = 0, height = 0;
  switch (control.pictureFormat) {
    case PictureFormat::Bmp:
      if (little(14, 4) == 12) {  // the old header of OS/2
        width = static_cast<long>(little(18, 2)), height = static_cast<long>(little(20, 2));
      } else {
        width = static_cast<std::int32_t>(little(18, 4)), height = static_cast<std::int32_t>(little(22, 4));
        height = height < 0 ? -height : height;  // a bitmap stored from the top down
      }
      break;
    case PictureFormat::Png:
      width = static_cast<long>(big(16, 4)), height = static_cast<long>(big(20, 4));
      break;
    case PictureFormat::Ico:  // the first image's; 0 stands for 256
      width = byte(6) == 0 ? 256 : byte(6), height = byte(7) == 0 ? 256 : byte(7);
      break;
    case PictureFormat::Jpeg:
      // The frame's header, after the segments before it.
      for (std::size_t at = 2; at + 9 < bytes.size();) {
        if (byte(at) != 0xFF) break;
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) {
          ++at;
          continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
          height = static_cast<long>(big(at + 5, 2)), width = static_cast<long>(big(at + 7, 2));
          break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
          at += 2;
          continue;
        }
        at += 2 + big(at + 2, 2);
      }
      break;
    case PictureFormat::None:
      break;
  }
  constexpr long kLargest = 65535;
  if (width <= 0 || height <= 0 || width > kLargest || height > kLargest) width = height = 0;
  control.pictureWidth = static_cast<int>(width);
  control.pictureHeight = static_cast<int>(height);
}

// Picture.Data: the graphic's class name (a length byte, then the name), then for some classes
// the graphic's size in four bytes, then the graphic as its file holds it.
void ReadPicture(const std::string& data, LayoutControl& control) {
  if (data.empty()) return;
  const std::size_t nameLength = static_cast<unsigned char>(data[0]);
  if (1 + nameLength > data.size()) return;
  std::string_view rest = std::string_view(data).substr(1 + nameLength);
  auto format = [](std::string_view bytes) {
    if (bytes.starts_with("BM")) return PictureFormat::Bmp;
    if (bytes.starts_with("\x89PNG")) return PictureFormat::Png;
    if (bytes.starts_with("\xFF\xD8")) return PictureFormat::Jpeg;
    if (bytes.starts_with(std::string_view("\0\0\1\0", 4))) return PictureFormat::Ico;
    return PictureFormat::None;
  };
  PictureFormat found = format(rest);
  if (found == PictureFormat::None && rest.size() > 4) {
    rest.remove_prefix(4);
    found = format(rest);
  }
  if (found == PictureFormat::None) return;
  control.pictureFormat = found;
  control.picture = std::string(rest);
  PictureSize(control);
}

struct Spacing {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What the layout needs of a component while it works: its properties, its designed box and its
// rules.
struct Node {
  int component = -1;
  int control = -1;  // into layout.controls, -1 when it is none
  int parent = -1;   // the node of its parent control, -1 for the form
  ComponentProperties own;
  ClassRule rule;
  Align align = Align::None;
  bool anchorLeft = true, anchorTop = true, anchorRight = false, anchorBottom = false;
  LayoutRect designed;  // relative to its parent's client origin
  Spacing spacing;      // around an aligned control: the LCL's BorderSpacing, the VCL's Margins
  bool ownVisible = true;
  std::vector<int> children;  // nodes
  // Whether the LCL makes its size, or its place, from text metrics the layout does not measure:
  // its own AutoSize, or a chain of anchors and alignments to a box that is so sized.
  bool sizedByText = false, placedByText = false;
};

// How far a container's client area lies inside its box: where its children's (0, 0) is, and
// the part of it that aligned children share.
struct Insets {
  int originX = 0, originY = 0;   // where the children's coordinates begin, from its top left
  int clientRight = 0, clientBottom = 0;  // what the client area leaves at the right and bottom
  Spacing align;  // the client area less what aligned children leave free (a panel's bevels)
};

// A page control's tabs and a group box's caption are as high as their font makes them: the
// font's height and the frame around the text.
constexpr int kTabFrame = 15;
constexpr int kGroupCaptionFrame = 3;
// The main menu's bar.
constexpr int kMenuBarHeight = 27;

Insets InsetsOf(const Node& node, int fontHeight) {
  Insets insets;
  switch (node.rule.look) {
    case ControlLook::Panel: {
      int bevel = node.own.IntegerOr("BorderWidth", 0);
      const int width = node.own.IntegerOr("BevelWidth", 1);
      const std::string outer = Lower(node.own.Identifier("BevelOuter"));
      const std::string inner = Lower(node.own.Identifier("BevelInner"));
      if (outer != "bvnone") bevel += width;
      if (!inner.empty() && inner != "bvnone") bevel += width;
      insets.align = {bevel, bevel, bevel, bevel};
      break;
    }
    case ControlLook::GroupBox:
      insets.originX = 2;
      // Without a caption the frame's top is as thin as its sides.
      insets.originY = node.own.Text("Caption").value_or("").empty() ? 2 : fontHeight + kGroupCaptionFrame;
      insets.clientRight = 2;
      insets.clientBottom = 2;
      break;
    case ControlLook::ScrollBox: {
      const bool none = Lower(node.own.Identifier("BorderStyle")) == "bsnone";
      const int border = none ? 0 : 2;
      insets.originX = insets.originY = insets.clientRight = insets.clientBottom = border;
      break;
    }
    case ControlLook::PageControl:
      if (node.rule.tabless) break;  // its pages fill it
      insets.originX = 2;
      insets.originY = fontHeight + kTabFrame;
      insets.clientRight = 2;
      insets.clientBottom = 2;
      break;
    default:
      break;
  }
  return insets;
}

class Layouter {
 public:
  Layouter(const FormModel& model, FormLayout& layout) : model_(model), layout_(layout) {}

  void Run();

 private:
  void ReadForm();
  std::optional<int> Side(const char* path) const;
  void ReadTitleBar(bool dialog, bool toolWindow);
  void ReadComponents();
  bool IsPageControl(int component, const ClassRule& rule, const ComponentProperties& own);
  const ComponentProperties& Properties(int component);
  void FillControl(Node& node, LayoutControl& control, const LayoutControl* parent);
  void Place(int parentNode, const LayoutRect& clientAbs, const LayoutRect& alignArea, int designWidth,
             int designHeight, const LayoutRect& clip, bool parentShown, bool parentExact);
  void PlaceNode(int nodeIndex, LayoutRect rectAbs, const LayoutRect& clip, bool parentShown, bool parentExact);
  void MarkTextDependence(int parentNode, const std::vector<int>& children, const std::vector<std::size_t>& alignedOrder);

  const FormModel& model_;
  FormLayout& layout_;
  std::vector<Node> nodes_;
  std::vector<int> formChildren_;
  std::vector<int> nodeOfComponent_;
  // The components' own property lines, read once when first asked for; each component's first
  // child and next sibling (-1: none).
  std::vector<std::optional<ComponentProperties>> properties_;
  std::vector<int> firstChild_, nextSibling_;
  // The components that are pages of a page control found by what it holds.
  std::vector<bool> isPage_;
  int pixelsPerInch_ = 96;
  // The client size the form's controls were placed in.
  int designClientWidth_ = 0, designClientHeight_ = 0;
  ComponentProperties form_;
};

// One of the form's sizes; EPictureError for one beyond what a picture may have.
std::optional<int> Layouter::Side(const char* path) const {
  const auto value = form_.Integer(path);
  if (!value) return std::nullopt;
  if (*value < -kLargestPictureSide || *value > kLargestPictureSide)
    throw EPictureError("the form is too large to draw: its " + std::string(path) + " is " + std::to_string(*value) +
                        " pixels, and a picture is at most " + std::to_string(kLargestPictureSide) + " a side");
  return static_cast<int>(*value);
}

void Layouter::ReadForm() {
  const auto& components = model_.Components();
  form_ = ComponentProperties(model_, 0);
  layout_.name = components[0].CodeName();
  layout_.className = std::string(components[0].className);
  layout_.caption = form_.Text("Caption").value_or("");
  pixelsPerInch_ = std::max(1, form_.IntegerOr("PixelsPerInch", 96));
  layout_.autoSized = form_.Boolean("AutoSize", false);
  const std::string border = Lower(form_.Identifier("BorderStyle"));
  const bool toolWindow = border == "bstoolwindow" || border == "bssizetoolwin";
  if (border == "bsnone") layout_.captionHeight = layout_.borderWidth = 0;
  else if (toolWindow) layout_.captionHeight = 17;
  if (border == "bsdialog" || border == "bssingle" || border == "bstoolwindow") layout_.borderWidth = 3;
  ReadTitleBar(border == "bsdialog", toolWindow);
  // A form that gives no client size is as large inside as its Width and Height say, as the LCL
  // takes them.
  if (const auto width = Side("ClientWidth")) layout_.clientWidth = *width;
  else layout_.clientWidth = Side("Width").value_or(320);
  layout_.color = ParseColor(form_.Identifier("Color")).value_or(kBtnFace);
  // Without a font of its own the form has the LCL's default, as high as a gtk2 desktop's.
  if (!form_.Has("Font.Height") && !form_.Has("Font.Size")) layout_.font.height = 13;
  ApplyFont(form_, layout_.font, pixelsPerInch_);

  // The main menu's bar, above the client area.
  const std::string menuName = Lower(form_.Identifier("Menu"));
  for (std::size_t i = 1; !menuName.empty() && i < components.size(); ++i) {
    if (Lower(components[i].name) != menuName) continue;
    for (std::size_t j = i + 1; j < components.size(); ++j) {
      if (components[j].parent != static_cast<int>(i)) continue;
      const ComponentProperties item(model_, static_cast<int>(j));
      if (!item.Boolean("Visible", true)) continue;
      const std::string caption = item.Text("Caption").value_or("");
      if (caption == "-") continue;
      layout_.menu.push_back(WithoutAccelerator(caption));
    }
    layout_.menuHeight = kMenuBarHeight;
    break;
  }
  // The menu bar takes its height from the form's, as the LCL shows it: from its Height where it
  // gives one, else from its ClientHeight. The controls were placed in the client area the form
  // gives, and anchored ones keep their distances to its edges.
  const auto height = Side("Height");
  if (const auto client = Side("ClientHeight"); client && !(layout_.menuHeight > 0 && height))
    layout_.clientHeight = *client;
  else
    layout_.clientHeight = height.value_or(240);
  designClientWidth_ = std::max(0, layout_.clientWidth);
  designClientHeight_ = std::max(0, form_.IntegerOr("ClientHeight", layout_.clientHeight));
  // The form's constraints hold its size, as the LCL takes them: for its client area.
  auto constrain = [&](int size, const char* minimum, const char* maximum) {
    const int most = form_.IntegerOr(maximum, 0);
    if (most > 0) size = std::min(size, most);
    return std::max(size, form_.IntegerOr(minimum, 0));
  };
  layout_.clientWidth = std::max(0, constrain(layout_.clientWidth, "Constraints.MinWidth", "Constraints.MaxWidth"));
  layout_.clientHeight =
      std::max(0, constrain(layout_.clientHeight, "Constraints.MinHeight", "Constraints.MaxHeight") - layout_.menuHeight);
}

// The caption bar's buttons: with the system menu, a close button; a sizeable or single window
// has minimise and maximise beside it, where either is asked for (the other one greyed), and
// help only without them; a dialog and a tool window have neither, nor the form's icon.
void Layouter::ReadTitleBar(bool dialog, bool toolWindow) {
  bool systemMenu = true, minimize = true, maximize = true, help = false;
  if (const auto icons = form_.Set("BorderIcons")) {
    systemMenu = minimize = maximize = false;
    for (const std::string& icon : *icons) {
      const std::string lower = Lower(icon);
      systemMenu = systemMenu || lower == "bisystemmenu";
      minimize = minimize || lower == "biminimize";
      maximize = maximize || lower == "bimaximize";
      help = help || lower == "bihelp";
    }
  }
  FormLayout::TitleBar& bar = layout_.titleBar;
  const bool boxes = systemMenu && !dialog && !toolWindow && (minimize || maximize);
  bar.icon = systemMenu && !dialog && !toolWindow;
  bar.close = systemMenu;
  bar.minimize = bar.maximize = boxes;
  bar.minimizeEnabled = minimize;
  bar.maximizeEnabled = maximize;
  bar.help = systemMenu && help && !boxes;
}

const ComponentProperties& Layouter::Properties(int component) {
  std::optional<ComponentProperties>& own = properties_[static_cast<std::size_t>(component)];
  if (!own) own.emplace(model_, component);
  return *own;
}

// Whether a control whose class the layout shows as a plain box is a page control after all, by
// what it is and holds: it holds pages alone (tab sheets, or components of no size of their own
// that are no controls the layout knows), and names the page it shows, or its pages' classes
// name them pages or sheets. A notebook of a library the layout does not know, or a page control
// of one, so shows its pages and what lies on them.
bool Layouter::IsPageControl(int component, const ClassRule& rule, const ComponentProperties& own) {
  if (rule.look != ControlLook::PageControl && (rule.look != ControlLook::Box || rule.arrangesChildren)) return false;
  const auto& components = model_.Components();
  std::vector<int> pages;
  bool named = true;
  for (int child = firstChild_[static_cast<std::size_t>(component)]; child >= 0;
       child = nextSibling_[static_cast<std::size_t>(child)]) {
    const std::string_view className = components[static_cast<std::size_t>(child)].className;
    const ClassRule childRule = RuleOf(className);
    if (childRule.nonVisual) continue;  // a component it holds, such as a timer, is none of its pages
    if (childRule.look != ControlLook::TabSheet) {
      const ComponentProperties& its = Properties(child);
      if (childRule.known || its.Has("Width") || its.Has("Height")) {
        if (rule.look == ControlLook::PageControl) continue;  // a control of its own on a page control
        return false;
      }
      const std::string lower = Lower(className);
      named = named && (lower.find("page") != std::string::npos || lower.find("sheet") != std::string::npos);
    }
    pages.push_back(child);
  }
  if (rule.look != ControlLook::PageControl &&
      (pages.empty() || !(named || own.Has("ActivePage") || own.Has("PageIndex") || own.Has("ActivePageIndex") ||
                          own.Has("TabIndex"))))
    return false;
  for (int page : pages) isPage_[static_cast<std::size_t>(page)] = true;
  return true;
}

void Layouter::ReadComponents() {
  const auto& components = model_.Components();
  nodeOfComponent_.assign(components.size(), -1);
  properties_.assign(components.size(), std::nullopt);
  isPage_.assign(components.size(), false);
  firstChild_.assign(components.size(), -1);
  nextSibling_.assign(components.size(), -1);
  for (std::size_t i = components.size(); i-- > 1;) {
    const int parent = components[i].parent;
    if (parent < 0 || static_cast<std::size_t>(parent) >= i) continue;
    nextSibling_[i] = firstChild_[static_cast<std::size_t>(parent)];
    firstChild_[static_cast<std::size_t>(parent)] = static_cast<int>(i);
  }
  std::vector<bool> underNonControl(components.size(), false);
  int trayCount = 0;
  for (std::size_t i = 1; i < components.size(); ++i) {
    const Component& component = components[i];
    const int parent = component.parent;
    if (parent > 0 && (underNonControl[static_cast<std::size_t>(parent)] ||
                       nodeOfComponent_[static_cast<std::size_t>(parent)] < 0)) {
      underNonControl[i] = true;  // a menu's items, a data set's fields, an action list's actions
      continue;
    }
    Node node;
    node.component = static_cast<int>(i);
    Properties(static_cast<int>(i));
    node.own = std::move(*properties_[i]);
    properties_[i].reset();
    node.rule = RuleOf(component.className);
    if (isPage_[i]) node.rule.look = ControlLook::TabSheet;
    const bool sized = node.own.Has("Width") || node.own.Has("Height");
    if (!isPage_[i] && (node.rule.nonVisual || (!node.rule.known && !sized))) {
      underNonControl[i] = true;
      TrayComponent tray;
      tray.component = static_cast<int>(i);
      tray.name = component.CodeName();
      tray.className = std::string(component.className);
      tray.designed = node.own.Has("Left") && node.own.Has("Top");
      tray.left = tray.designed ? node.own.IntegerOr("Left", 0) : 8 + 40 * std::min(trayCount, kFarthest / 40);
      tray.top = tray.designed ? node.own.IntegerOr("Top", 0) : 8;
      ++trayCount;
      layout_.tray.push_back(std::move(tray));
      continue;
    }
    if (IsPageControl(static_cast<int>(i), node.rule, node.own)) node.rule.look = ControlLook::PageControl;
    node.parent = parent > 0 ? nodeOfComponent_[static_cast<std::size_t>(parent)] : -1;
    node.align = node.own.Has("Align") ? ParseAlign(node.own.Identifier("Align")) : node.rule.align;
    if (auto anchors = node.own.Set("Anchors")) {
      node.anchorLeft = node.anchorTop = false;
      for (const std::string& anchor : *anchors) {
        const std::string lower = Lower(anchor);
        node.anchorLeft = node.anchorLeft || lower == "akleft";
        node.anchorTop = node.anchorTop || lower == "aktop";
        node.anchorRight = node.anchorRight || lower == "akright";
        node.anchorBottom = node.anchorBottom || lower == "akbottom";
      }
    }
    node.designed = {node.own.IntegerOr("Left", 0), node.own.IntegerOr("Top", 0), node.own.IntegerOr("Width", 0),
                     node.own.IntegerOr("Height", 0)};
    if (!node.own.Has("Width") || !node.own.Has("Height")) {
      // Sizes the form leaves out are the class's own defaults.
      const int width = node.rule.look == ControlLook::Label ? 0 : 75;
      const int height = node.rule.look == ControlLook::Label ? 0 : 25;
      if (!node.own.Has("Width")) node.designed.width = width;
      if (!node.own.Has("Height")) node.designed.height = height;
    }
    const int around = node.own.IntegerOr("BorderSpacing.Around", 0);
    node.spacing = {around + node.own.IntegerOr("BorderSpacing.Left", 0),
                    around + node.own.IntegerOr("BorderSpacing.Top", 0),
                    around + node.own.IntegerOr("BorderSpacing.Right", 0),
                    around + node.own.IntegerOr("BorderSpacing.Bottom", 0)};
    if (node.own.Boolean("AlignWithMargins", false)) {
      node.spacing.left += node.own.IntegerOr("Margins.Left", 3);
      node.spacing.top += node.own.IntegerOr("Margins.Top", 3);
      node.spacing.right += node.own.IntegerOr("Margins.Right", 3);
      node.spacing.bottom += node.own.IntegerOr("Margins.Bottom", 3);
    }
    node.ownVisible = node.own.Boolean("Visible", true);
    nodeOfComponent_[i] = static_cast<int>(nodes_.size());
    if (node.parent >= 0) nodes_[static_cast<std::size_t>(node.parent)].children.push_back(static_cast<int>(nodes_.size()));
    else formChildren_.push_back(static_cast<int>(nodes_.size()));
    nodes_.push_back(std::move(node));
  }
}

void Layouter::FillControl(Node& node, LayoutControl& control, const LayoutControl* parent) {
  const Component& component = model_.Components()[static_cast<std::size_t>(node.component)];
  const ComponentProperties& own = node.own;
  control.component = node.component;
  control.name = component.CodeName();
  control.className = std::string(component.className);
  control.look = node.rule.look;
  const std::string caption = own.Text("Caption").value_or(own.Text("Text").value_or(""));
  control.text = node.rule.look == ControlLook::Edit || node.rule.look == ControlLook::ComboBox
                     ? caption
                     : WithoutAccelerator(caption);
  // A caption, text or memo the form does not store is empty: naming a control copies its name
  // into its text only when it is named outside loading, and a form is loaded.
  control.items = own.Strings("Items.Strings");
  if (control.items.empty()) control.items = own.Strings("Lines.Strings");
  control.itemIndex = own.IntegerOr("ItemIndex", -1);
  control.wordWrap = own.Boolean("WordWrap", false);
  control.checked = own.Boolean("Checked", false) || Lower(own.Identifier("State")) == "cbchecked";
  const std::string alignment = Lower(own.Identifier("Alignment"));
  if (alignment == "tacenter") control.alignment = TextAlignment::Center;
  else if (alignment == "tarightjustify") control.alignment = TextAlignment::Right;
  else if (alignment.empty() && node.rule.look == ControlLook::Panel) control.alignment = TextAlignment::Center;

  // Fonts and colours come from the parent unless the control gives its own.
  control.font = parent ? parent->font : layout_.font;
  if (own.Boolean("ParentFont", true) || own.Has("Font.Name") || own.Has("Font.Height") || own.Has("Font.Size"))
    ApplyFont(own, control.font, pixelsPerInch_);
  const LayoutColor inherited = parent ? parent->color : layout_.color;
  const bool windowColored = node.rule.look == ControlLook::Edit || node.rule.look == ControlLook::ListBox ||
                             node.rule.look == ControlLook::ComboBox || node.rule.look == ControlLook::Memo ||
                             node.rule.look == ControlLook::Grid;
  if (auto color = ParseColor(own.Identifier("Color"))) control.color = *color;
  else if (windowColored && !own.Boolean("ParentColor", false)) control.color = kWindow;
  else control.color = inherited;

  if (const FormProperty* picture = own.Find("Picture.Data")) ReadPicture(picture->bytes, control);
  // A button's glyph: its Glyph.Data holds the bitmap's size in four bytes, then its file.
  if (const FormProperty* glyph = own.Find("Glyph.Data"); glyph && node.rule.look == ControlLook::Button) {
    if (glyph->bytes.size() > 4)
      if (const auto bitmap = ReadBmp(std::string_view(glyph->bytes).substr(4)))
        control.glyph = GlyphOf(*bitmap, own.IntegerOr("NumGlyphs", 1));
    const std::string place = Lower(own.Identifier("Layout"));
    control.glyphPlace = place == "blglyphright"    ? GlyphPlace::Right
                         : place == "blglyphtop"    ? GlyphPlace::Top
                         : place == "blglyphbottom" ? GlyphPlace::Bottom
                                                    : GlyphPlace::Left;
    control.glyphSpacing = std::clamp(own.IntegerOr("Spacing", 4), 0, 1000);
  }
  control.stretched = own.Boolean("Stretch", false);
  control.proportional = own.Boolean("Proportional", false);
  control.centered = own.Boolean("Center", false);
  control.columns = own.IntegerOr("ColCount", 5);
  control.rows = own.IntegerOr("RowCount", 5);
  control.fixedColumns = own.IntegerOr("FixedCols", 1);
  control.fixedRows = own.IntegerOr("FixedRows", 1);
  control.cellWidth = own.IntegerOr("DefaultColWidth", 64);
  control.cellHeight = own.IntegerOr("DefaultRowHeight", node.rule.look == ControlLook::Grid ? 24 : 24);
  if (node.rule.look == ControlLook::Shape) {
    const std::string shape = Lower(own.Identifier("Shape"));
    control.shape = shape == "stellipse" || shape == "stcircle" ? 1
                    : shape == "stroundrect" || shape == "stroundsquare" ? 2
                                                                          : 0;
    control.brushColor = ParseColor(own.Identifier("Brush.Color")).value_or(0xFFFFFF);
    control.penColor = ParseColor(own.Identifier("Pen.Color")).value_or(0x000000);
  } else if (node.rule.look == ControlLook::Bevel) {
    static const char* const shapes[] = {"bsbox", "bsframe", "bstopline", "bsbottomline", "bsleftline", "bsrightline", "bsspacer"};
    const std::string shape = Lower(own.Identifier("Shape"));
    for (int k = 0; k < 7; ++k)
      if (shape == shapes[k]) control.shape = k;
    control.lowered = Lower(own.Identifier("Style")) != "bsraised";
  }
}

void Layouter::Run() {
  ReadForm();
  ReadComponents();
  const LayoutRect client{0, 0, layout_.clientWidth, layout_.clientHeight};
  Place(-1, client, client, designClientWidth_, designClientHeight_, client, true, true);
}

// Places the children of `parentNode` (-1: the form) in its client area `clientAbs`, aligned
// ones in `alignArea`; `designWidth` and `designHeight` are the client size the form was designed
// with, which anchored children keep their distances to.
void Layouter::Place(int parentNode, const LayoutRect& clientAbs, const LayoutRect& alignArea, int designWidth,
                     int designHeight, const LayoutRect& clip, bool parentShown, bool parentExact) {
  const std::vector<int>& children =
      parentNode < 0 ? formChildren_ : nodes_[static_cast<std::size_t>(parentNode)].children;
  const int grewX = clientAbs.width - designWidth, grewY = clientAbs.height - designHeight;
  std::vector<LayoutRect> rects(children.size());
  // Controls that are not aligned keep their place, moved or stretched by their anchors.
  for (std::size_t k = 0; k < children.size(); ++k) {
    const Node& node = nodes_[static_cast<std::size_t>(children[k])];
    LayoutRect rect = node.designed;
    if (node.align == Align::None || node.align == Align::Custom) {
      if (node.anchorRight) {
        if (node.anchorLeft) rect.width += grewX;
        else rect.left += grewX;
      } else if (!node.anchorLeft) {
        rect.left += grewX / 2;
      }
      if (node.anchorBottom) {
        if (node.anchorTop) rect.height += grewY;
        else rect.top += grewY;
      } else if (!node.anchorTop) {
        rect.top += grewY / 2;
      }
      rect.left += clientAbs.left;
      rect.top += clientAbs.top;
      rects[k] = rect;
    }
  }
  // A container that sizes itself to its children moves them together, so that the leftmost and
  // the topmost lie at its ChildSizing spacing from its edges.
  const ComponentProperties& owner = parentNode < 0 ? form_ : nodes_[static_cast<std::size_t>(parentNode)].own;
  if (parentNode < 0 ? layout_.autoSized : owner.Boolean("AutoSize", false)) {
    int minLeft = INT_MAX, minTop = INT_MAX;
    for (std::size_t k = 0; k < children.size(); ++k) {
      const Node& node = nodes_[static_cast<std::size_t>(children[k])];
      if ((node.align != Align::None && node.align != Align::Custom) || !node.ownVisible) continue;
      minLeft = std::min(minLeft, node.designed.left);
      minTop = std::min(minTop, node.designed.top);
    }
    if (minLeft != INT_MAX) {
      const int dx = owner.IntegerOr("ChildSizing.LeftRightSpacing", 0) - minLeft;
      const int dy = owner.IntegerOr("ChildSizing.TopBottomSpacing", 0) - minTop;
      for (std::size_t k = 0; k < children.size(); ++k) {
        const Node& node = nodes_[static_cast<std::size_t>(children[k])];
        if (node.align != Align::None && node.align != Align::Custom) continue;
        rects[k].left += dx;
        rects[k].top += dy;
      }
    }
  }
  // Aligned controls share what is left of the client area: top and bottom ones first, then left
  // and right ones, then the client one, each kind in the order of their designed places.
  LayoutRect rest{clientAbs.left + alignArea.left, clientAbs.top + alignArea.top, alignArea.width, alignArea.height};
  std::vector<std::size_t> alignedOrder;
  auto take = [&](Align align) {
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < children.size(); ++k) {
      const Node& node = nodes_[static_cast<std::size_t>(children[k])];
      if (node.align == align) order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const LayoutRect& x = nodes_[static_cast<std::size_t>(children[a])].designed;
      const LayoutRect& y = nodes_[static_cast<std::size_t>(children[b])].designed;
      switch (align) {
        case Align::Top: return x.top < y.top;
        case Align::Bottom: return x.Bottom() > y.Bottom();
        case Align::Left: return x.left < y.left;
        case Align::Right: return x.Right() > y.Right();
        default: return false;
      }
    });
    for (std::size_t k : order) {
      const Node& node = nodes_[static_cast<std::size_t>(children[k])];
      if (node.ownVisible) alignedOrder.push_back(k);
      const Spacing& s = node.spacing;
      LayoutRect rect = node.designed;
      if (!node.ownVisible) {  // hidden controls take no room
        rect.left += clientAbs.left;
        rect.top += clientAbs.top;
        rects[k] = rect;
        continue;
      }
      const int outerWidth = rect.width + s.left + s.right, outerHeight = rect.height + s.top + s.bottom;
      switch (align) {
        case Align::Top:
          rect = {rest.left + s.left, rest.top + s.top, rest.width - s.left - s.right, rect.height};
          rest.top += outerHeight;
          rest.height -= outerHeight;
          break;
        case Align::Bottom:
          rect = {rest.left + s.left, rest.Bottom() - outerHeight + s.top, rest.width - s.left - s.right, rect.height};
          rest.height -= outerHeight;
          break;
        case Align::Left:
          rect = {rest.left + s.left, rest.top + s.top, rect.width, rest.height - s.top - s.bottom};
          rest.left += outerWidth;
          rest.width -= outerWidth;
          break;
        case Align::Right:
          rect = {rest.Right() - outerWidth + s.left, rest.top + s.top, rect.width, rest.height - s.top - s.bottom};
          rest.width -= outerWidth;
          break;
        default:
          rect = {rest.left + s.left, rest.top + s.top, rest.width - s.left - s.right, rest.height - s.top - s.bottom};
          break;
      }
      rest.width = std::max(0, rest.width);
      rest.height = std::max(0, rest.height);
      rects[k] = rect;
    }
  };
  for (Align align : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) take(align);
  MarkTextDependence(parentNode, children, alignedOrder);

  for (std::size_t k = 0; k < children.size(); ++k) {
    Node& node = nodes_[static_cast<std::size_t>(children[k])];
    LayoutRect rect = rects[k];
    const int minWidth = node.own.IntegerOr("Constraints.MinWidth", 0), maxWidth = node.own.IntegerOr("Constraints.MaxWidth", 0);
    const int minHeight = node.own.IntegerOr("Constraints.MinHeight", 0), maxHeight = node.own.IntegerOr("Constraints.MaxHeight", 0);
    if (maxWidth > 0) rect.width = std::min(rect.width, maxWidth);
    if (maxHeight > 0) rect.height = std::min(rect.height, maxHeight);
    rect.width = std::max({rect.width, minWidth, 0});
    rect.height = std::max({rect.height, minHeight, 0});
    PlaceNode(children[k], rect, clip, parentShown, parentExact);
  }
}

// Marks the children of `parentNode` whose size or place the LCL makes from text metrics: those
// whose AutoSize is on, and whatever depends on such a box: the children of a container whose
// place does, the edges a container's size gives where that size does (a form or panel that
// sizes itself to its children), the room that aligned siblings leave, and the edges of the
// siblings their anchor sides name.
void Layouter::MarkTextDependence(int parentNode, const std::vector<int>& children,
                                  const std::vector<std::size_t>& alignedOrder) {
  const Node* parent = parentNode >= 0 ? &nodes_[static_cast<std::size_t>(parentNode)] : nullptr;
  const bool parentSized = parent ? parent->sizedByText || parent->placedByText : layout_.autoSized;
  const bool parentPlaced = parent && parent->placedByText;
  const auto& components = model_.Components();
  std::map<std::string, std::size_t> siblings;
  for (std::size_t k = 0; k < children.size(); ++k)
    siblings.emplace(Lower(components[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(children[k])].component)].name), k);
  auto nodeAt = [&](std::size_t k) -> Node& { return nodes_[static_cast<std::size_t>(children[k])]; };

  for (std::size_t k = 0; k < children.size(); ++k) {
    Node& node = nodeAt(k);
    const bool autoSize = node.own.Boolean("AutoSize", node.rule.textSized && node.rule.autoSizeOn);
    node.sizedByText = autoSize;
    node.placedByText = parentPlaced;
    const bool aligned = node.align != Align::None && node.align != Align::Custom;
    if (aligned) {
      // An aligned control keeps the edge its alignment gives; the far one comes from its size.
      if (autoSize && (node.align == Align::Bottom || node.align == Align::Right)) node.placedByText = true;
      if (parentSized) {
        if (node.align == Align::Bottom || node.align == Align::Right) node.placedByText = true;
        else node.sizedByText = true;
      }
      continue;
    }
    // A control keeps the edges its anchors hold; without either of a pair, it stays centred.
    // Sizing itself keeps its top left corner, unless an anchor side holds its far edge to
    // another box.
    auto axis = [&](bool nearEdge, bool farEdge, const char* farSide) {
      const bool farHeld = farEdge && !node.own.Identifier(farSide).empty();
      if (farEdge && nearEdge) node.sizedByText = node.sizedByText || parentSized;
      else if (farEdge || !nearEdge) node.placedByText = node.placedByText || parentSized || (autoSize && farHeld);
    };
    axis(node.anchorLeft, node.anchorRight, "AnchorSideRight.Control");
    axis(node.anchorTop, node.anchorBottom, "AnchorSideBottom.Control");
  }
  // A container that lays its children out in rows (ChildSizing.Layout) makes its cells as large
  // as its children want to be: with one sized by its text among them, every place is made so.
  if (parent && parent->own.Has("ChildSizing.Layout") && Lower(parent->own.Identifier("ChildSizing.Layout")) != "cclnone") {
    bool anyByText = false;
    for (std::size_t k = 0; k < children.size(); ++k) anyByText = anyByText || nodeAt(k).sizedByText;
    for (std::size_t k = 0; k < children.size() && anyByText; ++k) nodeAt(k).placedByText = true;
  }
  // Aligned controls take their room in turn: after one whose extent comes from text, the next
  // of its side begins where text metrics put it, and the client one is sized by them.
  bool fromTop = false, fromBottom = false, fromLeft = false, fromRight = false;
  for (std::size_t k : alignedOrder) {
    Node& node = nodeAt(k);
    const bool unknown = node.sizedByText || node.placedByText;
    switch (node.align) {
      case Align::Top:
        if (fromTop) node.placedByText = true;
        if (fromLeft || fromRight) node.sizedByText = true;
        fromTop = fromTop || unknown;
        break;
      case Align::Bottom:
        if (fromBottom) node.placedByText = true;
        if (fromLeft || fromRight) node.sizedByText = true;
        fromBottom = fromBottom || unknown;
        break;
      case Align::Left:
        if (fromLeft || fromTop) node.placedByText = true;
        if (fromBottom) node.sizedByText = true;
        fromLeft = fromLeft || unknown;
        break;
      case Align::Right:
        if (fromRight || fromTop) node.placedByText = true;
        if (fromBottom) node.sizedByText = true;
        fromRight = fromRight || unknown;
        break;
      default:
        if (fromLeft || fromTop) node.placedByText = true;
        if (fromRight || fromBottom) node.sizedByText = true;
        break;
    }
  }
  // Anchor sides: an edge held to a sibling's edge follows that sibling's box; an edge held to
  // the parent's far side follows its size. Repeated until nothing changes, as chains may run in
  // any order of creation.
  static const char* const sides[] = {"AnchorSideLeft", "AnchorSideTop", "AnchorSideRight", "AnchorSideBottom"};
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t k = 0; k < children.size(); ++k) {
      Node& node = nodeAt(k);
      for (int side = 0; side < 4; ++side) {
        const std::string target = Lower(node.own.Identifier(std::string(sides[side]) + ".Control"));
        if (target.empty()) continue;
        // asrTop (the default) names the target's near edge, asrBottom its far one.
        std::string kind = Lower(node.own.Identifier(std::string(sides[side]) + ".Side"));
        if (kind.empty()) kind = "asrtop";
        bool depends = false;
        if (const auto found = siblings.find(target); found != siblings.end()) {
          if (found->second == k) continue;
          const Node& other = nodeAt(found->second);
          depends = other.placedByText || (other.sizedByText && kind != "asrtop");
        } else {
          depends = parentSized && kind != "asrtop";
        }
        // Centred on another box, its own size moves it.
        if (kind == "asrcenter" && node.own.Boolean("AutoSize", node.rule.textSized && node.rule.autoSizeOn))
          depends = true;
        if (!depends) continue;
        // The far edge of a control held at its near one too makes its size; else its place.
        const bool both = side >= 2 && (side == 2 ? node.anchorLeft : node.anchorTop);
        bool& mark = side < 2 || !both ? node.placedByText : node.sizedByText;
        if (!mark) mark = changed = true;
      }
    }
  }
}

// A box no farther than kFarthest from the form's corner on any side: what the picture shows of
// it stays as it is, and what is worked out from it stays far from the ints' range.
LayoutRect WithinReach(const LayoutRect& rect) {
  const auto reach = [](long long value) { return static_cast<int>(std::clamp<long long>(value, -kFarthest, kFarthest)); };
  const int left = reach(rect.left), top = reach(rect.top);
  const int right = reach(static_cast<long long>(rect.left) + std::max(0, rect.width));
  const int bottom = reach(static_cast<long long>(rect.top) + std::max(0, rect.height));
  return {left, top, right - left, bottom - top};
}

void Layouter::PlaceNode(int nodeIndex, LayoutRect rectAbs, const LayoutRect& clip, bool parentShown, bool parentExact) {
  rectAbs = WithinReach(rectAbs);
  Node& node = nodes_[static_cast<std::size_t>(nodeIndex)];
  const int parentControl = node.parent >= 0 ? nodes_[static_cast<std::size_t>(node.parent)].control : -1;
  LayoutControl control;
  FillControl(node, control,
              parentControl >= 0 ? &layout_.controls[static_cast<std::size_t>(parentControl)] : nullptr);
  control.parent = parentControl;
  control.rect = rectAbs;
  control.visible = rectAbs.Intersect(clip);
  control.shown = parentShown && node.ownVisible;
  control.ownVisible = node.ownVisible;
  // The LCL sizes a control whose AutoSize is on from its text or its children's sizes, which
  // the layout does not measure.
  const bool textSized = node.sizedByText || node.placedByText;
  control.exact = parentExact && node.rule.known && !textSized;
  control.sizedByText = node.sizedByText;
  control.placedByText = node.placedByText;
  const Node* parentNode = node.parent >= 0 ? &nodes_[static_cast<std::size_t>(node.parent)] : nullptr;
  // A tool bar, and an LCL container that lays out its children in rows (ChildSizing.Layout),
  // place their children themselves.
  const bool arranged =
      parentNode && (parentNode->rule.arrangesChildren ||
                     (parentNode->own.Has("ChildSizing.Layout") &&
                      Lower(parentNode->own.Identifier("ChildSizing.Layout")) != "cclnone"));
  if (arranged) control.exact = false, control.placedByParent = true;

  // A page control shows its active page alone, and its tabs name its pages.
  if (node.rule.look == ControlLook::PageControl) {
    const std::string active = Lower(node.own.Identifier("ActivePage"));
    int first = -1;
    bool named = false;
    for (int child : node.children) {
      const Node& sheet = nodes_[static_cast<std::size_t>(child)];
      if (sheet.rule.look != ControlLook::TabSheet) continue;
      if (!sheet.own.Boolean("TabVisible", true)) continue;
      const Component& component = model_.Components()[static_cast<std::size_t>(sheet.component)];
      control.tabs.push_back(WithoutAccelerator(sheet.own.Text("Caption").value_or(component.CodeName())));
      if (first < 0) first = 0, named = !component.name.empty();
      if (!active.empty() && Lower(component.name) == active) control.activeTab = static_cast<int>(control.tabs.size()) - 1;
    }
    if (node.rule.firstPageShown && named) control.activeTab = first;
    if (control.activeTab < 0) control.activeTab = node.own.IntegerOr("TabIndex", node.own.IntegerOr("PageIndex", first));
    // The row of tabs is as high as the font makes it; a notebook's, which it has not of its
    // own, is laid over the top of its pages.
    control.tabsOverPages = node.rule.tabless;
    bool sheets = false;
    for (int child : node.children) sheets = sheets || nodes_[static_cast<std::size_t>(child)].rule.look == ControlLook::TabSheet;
    control.tabHeight = sheets && !node.rule.tabless ? std::max(4, control.font.height + kTabFrame - 2) : control.font.height + 8;
  }
  node.control = static_cast<int>(layout_.controls.size());
  layout_.controls.push_back(control);
  const bool shown = control.shown;
  const bool exact = control.exact;

  // Its children, in its client area.
  const Insets insets = InsetsOf(node, control.font.height);
  const LayoutRect clientAbs{rectAbs.left + insets.originX, rectAbs.top + insets.originY,
                             std::max(0, rectAbs.width - insets.originX - insets.clientRight),
                             std::max(0, rectAbs.height - insets.originY - insets.clientBottom)};
  const LayoutRect alignArea{insets.align.left, insets.align.top,
                             std::max(0, clientAbs.width - insets.align.left - insets.align.right),
                             std::max(0, clientAbs.height - insets.align.top - insets.align.bottom)};
  // Anchored children keep their distances to the edges of the size the form gives the
  // container (its DesignSize, which the VCL writes beside, the LCL does not read).
  int designWidth = std::max(0, node.designed.width - insets.originX - insets.clientRight);
  int designHeight = std::max(0, node.designed.height - insets.originY - insets.clientBottom);
  LayoutRect childClip = control.visible;
  if (node.rule.look == ControlLook::ScrollBox || node.rule.look == ControlLook::PageControl ||
      node.rule.look == ControlLook::GroupBox)
    childClip = childClip.Intersect(clientAbs);

  if (node.rule.look == ControlLook::PageControl) {
    // Every page fills the page control's client area; all but the active one are hidden.
    int tab = 0;
    for (int child : node.children) {
      Node& sheet = nodes_[static_cast<std::size_t>(child)];
      if (sheet.rule.look != ControlLook::TabSheet) {
        continue;
      }
      const bool tabVisible = sheet.own.Boolean("TabVisible", true);
      const bool active = tabVisible && tab == layout_.controls[static_cast<std::size_t>(node.control)].activeTab;
      if (tabVisible) ++tab;
      const bool wasVisible = sheet.ownVisible;
      sheet.ownVisible = wasVisible && active;
      sheet.sizedByText = node.sizedByText;
      sheet.placedByText = node.placedByText;
      PlaceNode(child, clientAbs, childClip, shown, exact);
      sheet.ownVisible = wasVisible;
      LayoutControl& placed = layout_.controls[static_cast<std::size_t>(sheet.control)];
      placed.ownVisible = wasVisible;
      placed.page = tabVisible ? tab - 1 : -1;
    }
    // Anything else on a page control keeps its own place.
    std::vector<int> others;
    for (int child : node.children)
      if (nodes_[static_cast<std::size_t>(child)].rule.look != ControlLook::TabSheet) others.push_back(child);
    if (!others.empty()) {
      const std::vector<int> all = node.children;
      node.children = others;
      Place(nodeIndex, clientAbs, alignArea, designWidth, designHeight, childClip, shown, exact);
      nodes_[static_cast<std::size_t>(nodeIndex)].children = all;
    }
    return;
  }
  if (node.rule.look == ControlLook::TabSheet) {
    // The page's size is the page control's client area, whatever the form says.
    designWidth = node.own.Has("ClientWidth") ? node.own.IntegerOr("ClientWidth", 0) : clientAbs.width;
    designHeight = node.own.Has("ClientHeight") ? node.own.IntegerOr("ClientHeight", 0) : clientAbs.height;
  }
  Place(nodeIndex, clientAbs, alignArea, designWidth, designHeight, childClip, shown, exact);
}

}  // namespace

FormLayout LayOutForm(const FormModel& model) {
  FormLayout layout;
  if (model.Components().empty()) return layout;
  Layouter(model, layout).Run();
  return layout;
}

}  // namespace quarlin
