// The class facts file joined from the facts program's pieces, and two of them compared.
#include <gtest/gtest.h>

#include "roundtrip/class_facts_run.h"

namespace quarlin::roundtrip {
namespace {

// The expected text holds several rules at once: types stand before classes, TControl comes ahead
// of TZed though the static facts list them the other way round, the package line gains its count,
// and the journal's step markers are gone.
TEST(ClassFactsFile, IsJoinedInTheOrderOfNamesWithEachClassesMeasurements) {
  const std::string staticFacts =
      "library Lazarus 2.2.6.0 fpc 3.2.2 x86_64-Linux\n"
      "package LCL\n"
      "class TZed TControl ExtCtrls registered LCL\n"
      "  property Kind enum TZedKind\n"
      "class TControl TComponent Controls\n"
      "enum TZedKind ExtCtrls zkOne zkTwo\n";
  // The last line brings TControl a second time, and the joined text must still hold it once;
  // TZedItem is new and joins with its property.
  const std::string journal =
      "# step values\n"
      "  value Caption 'x y' loaded ''\n"
      "  value Width 75\n"
      "# done values\n"
      "# step sets Kind\n"
      "  sets Kind changes Caption Width\n"
      "# done sets Kind\n"
      "+ class TZedItem TCollectionItem ExtCtrls\n"
      "+   property Size integer LongInt\n"
      "+ class TControl TComponent Controls\n";
  // The bare names after "changes" gain values here: Caption the '' after "loaded" rather than 'x
  // y', Width its only value, 75.
  const std::string joined = JoinClassFacts(staticFacts, {{"TZed", journal}});
  // Cuts off the header, so that its wording is not compared.
  const std::string body = joined.substr(joined.find("library "));
  EXPECT_EQ(body,
            "library Lazarus 2.2.6.0 fpc 3.2.2 x86_64-Linux\n"
            "package LCL 1\n"
            "enum TZedKind ExtCtrls zkOne zkTwo\n"
            "class TControl TComponent Controls\n"
            "class TZed TControl ExtCtrls registered LCL\n"
            "  property Kind enum TZedKind\n"
            "  value Caption 'x y' loaded ''\n"
            "  value Width 75\n"
            "  sets Kind changes Caption='' Width=75\n"
            "class TZedItem TCollectionItem ExtCtrls\n"
            "  property Size integer LongInt\n");
}

TEST(ClassFactsFile, DifferencesAreToldButNotThoseOfAStepThatCrashed) {
  const std::string recorded =
      "class TZed TControl ExtCtrls registered LCL\n"
      "  sets Kind changes Caption\n"
      "  crashes sets Font.Quality\n";
  EXPECT_EQ(FactsDifference(recorded, recorded), "");
  // The step ran on one side and crashed on the other, so neither line counts.
  EXPECT_EQ(FactsDifference("class TZed TControl ExtCtrls registered LCL\n  sets Kind changes Caption\n"
                            "  sets Font.Quality changes ItemHeight=0\n",
                            recorded),
            "");
  EXPECT_EQ(FactsDifference("class TZed TControl ExtCtrls registered LCL\n  sets Kind changes Width\n", recorded),
            "line 2: made   sets Kind changes Width, recorded   sets Kind changes Caption\n");
}

}  // namespace
}  // namespace quarlin::roundtrip
