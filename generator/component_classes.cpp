#include "generator/component_classes.h"

#include <vector>

#include "support/errors.h"
#include "support/letter_case.h"

namespace quarlin {

namespace {

// The standard classes of Delphi's library and of the LCL, in the table's own format. Classes
// that are missing are told apart by what the form text gives them (see the generator).
constexpr std::string_view kStandardClasses = R"(
# Standard and additional controls
TButton control
TBitBtn control
TSpeedButton control
TLabel control
TStaticText control
TEdit control
TLabeledEdit control
TMaskEdit control
TMemo control
TRichEdit control
TCheckBox control
TRadioButton control
TToggleBox control
TListBox control
TCheckListBox control
TComboBox control
TComboBoxEx control
TColorBox control
TColorListBox control
TScrollBar control
TGroupBox control
TRadioGroup control
TCheckGroup control
TPanel control
TScrollBox control
TFlowPanel control
TGridPanel control
TImage control
TShape control
TBevel control
TPaintBox control
TSplitter control
TPageControl control children=PageControl
TTabSheet control
TTabControl control
TNotebook control
TPage control
TTabbedNotebook control
TTabSet control
THeader control
THeaderControl control
TStringGrid control
TDrawGrid control
TValueListEditor control
TTreeView control
TListView control
TProgressBar control
TTrackBar control
TUpDown control
TStatusBar control
TToolBar control
TToolButton control
TCoolBar control
TControlBar control
TPageScroller control
THotKey control
TAnimate control
TDateTimePicker control keep-text
TMonthCalendar control keep-text
TCalendar control keep-text
TSpinEdit control keep-text
TFloatSpinEdit control keep-text
TSpinButton control
TDateEdit control keep-text
TTimeEdit control keep-text
TCalcEdit control keep-text
TEditButton control
TFileNameEdit control
TDirectoryEdit control
TButtonPanel control
TArrow control
TPairSplitter control
TPairSplitterSide control
TShellTreeView control
TShellListView control
TFileListBox control
TDirectoryListBox control
TDriveComboBox control
TFilterComboBox control
TMediaPlayer control
TFrame control
TForm control
# Data controls
TDBGrid control
TDBNavigator control
TDBText control
TDBEdit control
TDBMemo control
TDBImage control
TDBListBox control
TDBComboBox control
TDBCheckBox control
TDBRadioGroup control
TDBLookupListBox control
TDBLookupComboBox control
TDBRichEdit control
TDBCtrlGrid control
# Menus
TMainMenu menu
TPopupMenu menu
TMenuItem menu-item
# Dialogs
TOpenDialog component
TSaveDialog component
TOpenPictureDialog component
TSavePictureDialog component
TSelectDirectoryDialog component
TFontDialog component
TColorDialog component
TPrintDialog component
TPrinterSetupDialog component
TPageSetupDialog component
TFindDialog component
TReplaceDialog component
TCalculatorDialog component
TCalendarDialog component
TTaskDialog component
TFileOpenDialog component
TFileSaveDialog component
# Other non-visual components
TTimer component
TIdleTimer component
TImageList component
TActionList component children=ActionList
TActionManager component children=ActionList
TAction component
TApplicationEvents component
TApplicationProperties component
TTrayIcon component
TPopupNotifier component
TXMLPropStorage component
TIniPropStorage component
TXPManifest component
# Standard actions
TEditCut component
TEditCopy component
TEditPaste component
TEditSelectAll component
TEditUndo component
TEditDelete component
THelpContents component
THelpTopicSearch component
THelpOnHelp component
TFileOpen component
TFileOpenWith component
TFileSaveAs component
TFilePrintSetup component
TFileExit component
TSearchFind component
TSearchReplace component
TSearchFindFirst component
TSearchFindNext component
TWindowClose component
TWindowCascade component
TWindowTileHorizontal component
TWindowTileVertical component
TWindowMinimizeAll component
TWindowArrange component
TDataSetFirst component
TDataSetPrior component
TDataSetNext component
TDataSetLast component
TDataSetInsert component
TDataSetDelete component
TDataSetEdit component
TDataSetPost component
TDataSetCancel component
TDataSetRefresh component
# Data access
TDataSource component
TTable component children=DataSet
TQuery component children=DataSet
TStoredProc component children=DataSet
TClientDataSet component children=DataSet
TBufDataset component children=DataSet
TMemDataset component children=DataSet
TDbf component children=DataSet
TSQLQuery component children=DataSet
TSQLTransaction component
TSQLConnector component
TDatabase component
TSession component
TDataSetProvider component
TBatchMove component
TUpdateSQL component
TStringField component
TWideStringField component
TSmallintField component
TIntegerField component
TWordField component
TAutoIncField component
TLargeintField component
TFloatField component
TCurrencyField component
TBCDField component
TFMTBCDField component
TBooleanField component
TDateField component
TTimeField component
TDateTimeField component
TBytesField component
TVarBytesField component
TBlobField component
TMemoField component
TWideMemoField component
TGraphicField component
TSQLScript component
TSQLite3Connection component
TPQConnection component
TIBConnection component
TMySQL57Connection component
TODBCConnection component
TSdfDataSet component children=DataSet
TFixedFormatDataSet component children=DataSet
# SynEdit
TSynEdit control
TSynMemo control
TSynCompletion component
TSynAutoComplete component
TSynMacroRecorder component
TSynExporterHTML component
TSynPluginSyncroEdit component
TSynEditSearch component
TSynEditRegexSearch component
TSynPasSyn component
TSynFreePascalSyn component
TSynXMLSyn component
TSynCppSyn component
TSynSQLSyn component
TSynHTMLSyn component
TSynJavaSyn component
TSynJScriptSyn component
TSynPythonSyn component
TSynPerlSyn component
TSynPHPSyn component
TSynCssSyn component
TSynIniSyn component
TSynBatSyn component
TSynUNIXShellScriptSyn component
TSynTeXSyn component
TSynVBSyn component
TSynDiffSyn component
TSynLFMSyn component
TSynPoSyn component
TSynAnySyn component
TSynMultiSyn component
# TAChart (its series are put into their chart by the chart, not by a property of theirs)
TChart control
TChartListbox control
TChartLegendPanel control
TChartNavScrollBar control
TChartNavPanel control
TChartComboBox control
TListChartSource component
TRandomChartSource component
TUserDefinedChartSource component
TCalculatedChartSource component
TDbChartSource component
TIntervalChartSource component
TDateTimeIntervalChartSource component
TChartToolset component
TChartExtentLink component
TChartImageList component
# Printers, DateTimeCtrls, LazControls, TurboPower IPro, RTTI controls
TDBDateTimePicker control keep-text
TCheckBoxThemed control
TDividerBevel control
TExtendedNotebook control children=PageControl
TExtendedTabControl control
TListFilterEdit control
TListViewFilterEdit control
TTreeFilterEdit control
TLvlGraphControl control
TShortPathEdit control
TSpinEditEx control keep-text
TFloatSpinEditEx control keep-text
TIpHtmlPanel control
TIpFileDataProvider component
TIpHTMLDataProvider component
TIpHttpDataProvider component
TTIEdit control
TTIComboBox control
TTIButton control
TTICheckBox control
TTILabel control
TTIGroupBox control
TTIRadioGroup control
TTICheckGroup control
TTICheckListBox control
TTIListBox control
TTIMemo control
TTICalendar control keep-text
TTIImage control
TTIFloatSpinEdit control keep-text
TTISpinEdit control keep-text
TTITrackBar control
TTIProgressBar control
TTIMaskEdit control
TTIColorButton control
TTIPropertyGrid control
TTIGrid control
TMultiPropertyLink component
)";

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Identifier(std::string_view word) {
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
  for (const char c : word)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Properties that Delphi's library has and the LCL does not, by class; "*" for every class.
struct ClassProperty {
  std::string_view className;
  std::string_view property;
};
constexpr ClassProperty kDelphiOnly[] = {
    {"*", "OldCreateOrder"},     {"*", "Ctl3D"},          {"*", "ParentCtl3D"},
    {"*", "ImeMode"},            {"*", "ImeName"},        {"*", "AlignWithMargins"},
    {"*", "Margins"},            {"*", "BevelKind"},      {"*", "BevelEdges"},
    {"*", "StyleElements"},
    {"*", "OEMConvert"},         {"*", "TransparentColorValue"}, {"*", "ParentCustomHint"},
    {"TEdit", "BevelInner"},     {"TEdit", "BevelOuter"}, {"TMemo", "BevelInner"},
    {"TMemo", "BevelOuter"},     {"TComboBox", "BevelInner"}, {"TComboBox", "BevelOuter"},
    {"TMaskEdit", "BevelInner"}, {"TMaskEdit", "BevelOuter"}, {"TTreeView", "BevelInner"},
    {"TPanel", "ShowCaption"},   {"TPanel", "VerticalAlignment"}, {"TBitBtn", "Style"},
    {"TCheckBox", "WordWrap"},   {"TRadioButton", "WordWrap"}, {"TButton", "WordWrap"},
    {"TBitBtn", "WordWrap"},     {"TStaticText", "WordWrap"},   {"TLabel", "EllipsisPosition"}, {"TMainMenu", "AutoMerge"},
    {"TTrackBar", "ThumbLength"},
};
// Kept by the form file alone, in both libraries.
constexpr std::string_view kStreamOnly[] = {"DesignSize", "ExplicitLeft", "ExplicitTop", "ExplicitWidth",
                                            "ExplicitHeight"};

}  // namespace

ComponentClasses::ComponentClasses() {
  Add(kStandardClasses, "the standard classes");
  standard_ = false;
}

void ComponentClasses::Add(std::string_view table, const std::string& source) {
  int number = 0;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    ++number;
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    auto fail = [&](const std::string& what) {
      throw QuarlinError(source + ":" + std::to_string(number) + ": " + what);
    };
    if (!Identifier(words[0])) fail("'" + std::string(words[0]) + "' is not a class name");
    if (words.size() < 2) fail("the class " + std::string(words[0]) + " needs a kind: control, component, menu or menu-item");
    ComponentClass entry;
    entry.fromUser = !standard_;
    const std::string_view kind = words[1];
    if (kind == "control") entry.kind = ComponentKind::Control;
    else if (kind == "component") entry.kind = ComponentKind::NonVisual;
    else if (kind == "menu") entry.kind = ComponentKind::Menu;
    else if (kind == "menu-item") entry.kind = ComponentKind::MenuItem;
    else fail("unknown kind '" + std::string(kind) + "'; the kinds are control, component, menu and menu-item");
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string_view attribute = words[i];
      if (attribute == "keep-text") {
        entry.keepsText = true;
      } else if (attribute.rfind("children=", 0) == 0 && Identifier(attribute.substr(9))) {
        entry.childProperty = std::string(attribute.substr(9));
      } else {
        fail("unknown attribute '" + std::string(attribute) + "'; the attributes are children=PROPERTY and keep-text");
      }
    }
    classes_[Lowered(words[0])] = std::move(entry);
  }
}

const ComponentClass* ComponentClasses::Find(std::string_view className) const {
  const auto found = classes_.find(Lowered(className));
  return found == classes_.end() ? nullptr : &found->second;
}

PropertyFact ComponentClasses::Fact(std::string_view className, std::string_view path) {
  const std::string_view first = path.substr(0, path.find('.'));
  for (const auto name : kStreamOnly)
    if (SameText(first, name)) return PropertyFact::StreamOnly;
  for (const auto& entry : kDelphiOnly)
    if ((entry.className == "*" || SameText(entry.className, className)) && SameText(first, entry.property))
      return PropertyFact::DelphiOnly;
  return PropertyFact::Settable;
}

}  // namespace quarlin
