// Naming the unit when the generated lines are saved.
#include "forms/pas_file.h"

#include <gtest/gtest.h>

namespace quarlin {
namespace {

TEST(NameUnit, NamesUnitOutputAfterTheFileEveryTimeItIsSaved) {
  struct Case {
    const char* first;
    const char* path;
    const char* named;
  };
  const Case cases[] = {
      {"unit", "/out/MYFORM.PAS", "unit MYFORM;"},
      {"unit FIRST;", "/out/SECOND.PAS", "unit SECOND;"},  // saved again under another name
      {"unit", "/out/A.P", "unit A.P;"},
      {"{** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **}", "/out/X.PAS",
       "{** Runtime Form Creation Procedure - Parsed from UNIT1.DFM **}"},
  };
  for (const Case& c : cases) {
    LineList lines;
    lines.Assign({c.first, "interface"});
    NameUnit(c.path, lines);
    EXPECT_EQ(lines.Get(0), c.named) << c.first;
    EXPECT_EQ(lines.Get(1), "interface");
  }
}

}  // namespace
}  // namespace quarlin
