// The class facts compiled in: what the compilable output learns of the component library from
// the file made from the LCL itself, and the reading of that file's lines.
#include <gtest/gtest.h>

#include "generator/class_facts.h"

namespace quarlin::testing {
namespace {

TEST(ClassFacts, ReadsClassesPropertiesAndMeasurements) {
  // The indented lines belong to the class above them, and a class line names the ancestor and
  // then the unit. TThing lists only what is its own and takes Align and Font from TControl.
  const ClassFacts facts(
      "# a comment\n"
      "package LCL 2\n"
      "enum TAlign Controls alNone alTop\n"
      "set TAligns TAlign\n"
      "constant TColor clRed\n"
      "class TControl TComponent Controls\n"
      "  property Align enum TAlign default alNone\n"
      "  property Font font TFont\n"
      "class TFont TPersistent Graphics\n"
      "  property Name string TFontName\n"
      "class TThing TControl Things registered LCL\n"
      "  property AfterThing event TNotifyEvent\n"
      "  names Caption\n"
      "  defines Picture.Data binary\n"
      "  value Hint 'a b' loaded ''\n"
      "  value Width 75\n"
      "  sets Kind changes Caption='x y' Default=False Glyph\n"
      "  items Columns TThingColumn\n"
      "  items Rows TThingRow cast\n");
  // Names are found in any letter case, as Pascal compares them.
  const FactClass* thing = facts.Find("tthing");
  ASSERT_NE(thing, nullptr);
  EXPECT_TRUE(thing->registered);
  EXPECT_EQ(thing->package, "LCL");
  EXPECT_TRUE(thing->InheritsFrom("TControl"));
  EXPECT_FALSE(thing->InheritsFrom("TFont"));
  ASSERT_NE(facts.Property(*thing, "afterthing"), nullptr);
  EXPECT_EQ(facts.Property(*thing, "AfterThing")->kind, FactKind::Event);
  // TThing does not list Font itself: the path takes it from TControl, goes on in TFont, the class
  // of that property, and ends at Name.
  const FactProperty* name = facts.PropertyAt(*thing, "Font.Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->kind, FactKind::String);
  EXPECT_EQ(facts.PropertyAt(*thing, "Font.Nothing"), nullptr);
  // Align is an enumeration and has no properties to go on in, so the path gives nullptr.
  EXPECT_EQ(facts.PropertyAt(*thing, "Align.Nothing"), nullptr);
  // Of the two value lines only Hint's has a "loaded" part; the one for Width says nothing of
  // loading and is not counted.
  ASSERT_EQ(thing->loadedOtherwise.size(), 1u);
  EXPECT_EQ(thing->loadedOtherwise[0].made, "'a b'");
  EXPECT_EQ(thing->loadedOtherwise[0].loaded, "''");
  ASSERT_EQ(thing->setters.size(), 1u);
  ASSERT_EQ(thing->setters[0].changes.size(), 3u);
  // The quotes stay part of the value and keep its space from ending it. Glyph, written without
  // "=", is a change with no loaded value, hence the empty text below.
  EXPECT_EQ(thing->setters[0].changes[0].loaded, "'x y'");
  EXPECT_EQ(thing->setters[0].changes[2].path, "Glyph");
  EXPECT_TRUE(thing->setters[0].changes[2].loaded.empty());
  ASSERT_NE(facts.Definition(*thing, "Picture.Data"), nullptr);
  EXPECT_TRUE(facts.Definition(*thing, "Picture.Data")->binary);
  EXPECT_FALSE(facts.AddNeedsCast(*thing, "Columns"));
  // Only the items line that ends in "cast" asks for one; the line for Columns does not.
  EXPECT_TRUE(facts.AddNeedsCast(*thing, "rows"));
  // The name of a set leads to the enumeration of its elements: TAligns to TAlign, with the unit
  // Controls.
  ASSERT_NE(facts.EnumerationOf("TAligns"), nullptr);
  EXPECT_EQ(facts.EnumerationOf("TAligns")->unit, "Controls");
  EXPECT_EQ(facts.EnumerationsWith("ALTOP").size(), 1u);
  EXPECT_TRUE(facts.IsConstant("clred"));
  ASSERT_EQ(facts.Packages().size(), 1u);
  EXPECT_EQ(facts.Packages()[0].second, 2);
}

// What the library's own facts must tell, for the rules of the compilable output to work at all.
TEST(ClassFacts, TheLibrarysFactsTellWhatTheWriterNeeds) {
  const ClassFacts& facts = ClassFacts::Library();
  // A floor, not the exact number: it catches a table compiled in empty or cut short and leaves
  // room for classes to come and go.
  EXPECT_GT(facts.ClassCount(), 500u);
  struct Case {
    const char* className;
    const char* path;
    FactKind kind;
  };
  const Case kinds[] = {
      {"TButton", "Caption", FactKind::String},        {"TSQLQuery", "BeforePost", FactKind::Event},
      {"TLabel", "Font.Style", FactKind::Set},         {"TForm", "BorderIcons", FactKind::Set},
      {"TPopupNotifier", "Icon", FactKind::Graphic},   {"TListView", "Columns", FactKind::Collection},
  };
  for (const Case& c : kinds) {
    const FactClass* type = facts.Find(c.className);
    ASSERT_NE(type, nullptr) << c.className;
    const FactProperty* property = facts.PropertyAt(*type, c.path);
    ASSERT_NE(property, nullptr) << c.className << "." << c.path;
    EXPECT_EQ(property->kind, c.kind) << c.className << "." << c.path;
  }
  // Measured: what a setter changes at run time and not while loading; what the constructor
  // leaves otherwise than loading; what the form file alone keeps.
  auto changes = [&](const char* className, const char* setter, const char* changed) {
    // Names are compared letter by letter here, so they must be spelled as the facts spell them.
    // The class has to exist, since what Find gives is used without a check.
    for (const auto& found : facts.Find(className)->setters)
      if (found.path == setter)
        for (const auto& change : found.changes)
          if (change.path == changed) return true;
    return false;
  };
  EXPECT_TRUE(changes("TForm", "BorderStyle", "BorderIcons"));
  EXPECT_TRUE(changes("TBitBtn", "Kind", "ModalResult"));
  EXPECT_TRUE(changes("TScrollBar", "Kind", "Height"));
  auto loadedOtherwise = [&](const char* className, const char* path) {
    for (const auto& value : facts.Find(className)->loadedOtherwise)
      if (value.path == path) return true;
    return false;
  };
  EXPECT_TRUE(loadedOtherwise("TDividerBevel", "Font.Style"));
  EXPECT_TRUE(loadedOtherwise("TSynEdit", "Keystrokes"));
  ASSERT_NE(facts.Definition(*facts.Find("TImageList"), "Bitmap"), nullptr);
  ASSERT_NE(facts.Definition(*facts.Find("TImage"), "Picture.Data"), nullptr);
  EXPECT_EQ(facts.Definition(*facts.Find("TButton"), "WordWrap"), nullptr);
  // Names two units declare.
  EXPECT_TRUE(facts.Ambiguous("TSynMouseButton", "mbRight"));
  EXPECT_TRUE(facts.Ambiguous("TTypeKind", "tkFloat"));
  // The counterpart to the two above: a name that is not ambiguous must not be reported as such.
  EXPECT_FALSE(facts.Ambiguous("TAlign", "alClient"));
  EXPECT_TRUE(facts.IsConstant("clBtnFace"));
}

}  // namespace
}  // namespace quarlin::testing
