// The line store behind both panes.
#include "support/line_list.h"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "files/file_access.h"

namespace quarlin {
namespace {

using ::testing::ElementsAre;

TEST(LineList, AccessOutsideTheLinesIsAListError) {
  LineList list;
  EXPECT_THROW(list.Get(0), EListError);
  EXPECT_THROW(list.Delete(0), EListError);
  EXPECT_THROW(list.Insert(1, "x"), EListError);
  list.Insert(0, "a");
  EXPECT_THROW(list.Get(-1), EListError);
  EXPECT_THROW(list.Put(1, "x"), EListError);
  try {
    list.Get(5);
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds");
  }
}

TEST(LineList, BehavesLikeAPlainListUnderAnyMixOfOperations) {
  std::mt19937 random(7);
  LineList list;
  std::vector<std::string> model;
  for (int step = 0; step < 20000; ++step) {
    const int size = static_cast<int>(model.size());
    const unsigned op = random() % 10;
    const std::string line = std::to_string(step);
    if (op < 3 || size == 0) {
      list.Add(line);
      model.push_back(line);
    } else if (op < 7) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(size + 1));
      list.Insert(at, line);
      model.insert(model.begin() + at, line);
    } else if (op < 9) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(size));
      list.Delete(at);
      model.erase(model.begin() + at);
    } else {
      const int at = static_cast<int>(random() % static_cast<unsigned>(size));
      list.Put(at, line);
      model[static_cast<std::size_t>(at)] = line;
      ASSERT_EQ(list.Get(at), line);
    }
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
  }
  EXPECT_EQ(list.ToVector(), model);
  for (int i = 0; i < list.Count(); i += 97) EXPECT_EQ(list.Get(i), model[static_cast<std::size_t>(i)]);
  EXPECT_LE(list.SegmentCount(), 32);
}

TEST(LineList, InsertingAtMovingPositionsKeepsFewSegments) {
  // The generator's pattern: declarations at a position that moves on with every insertion,
  // statements at the end.
  LineList list;
  for (const char* line : {"Var", "  Form1 : TForm;", "Begin"}) list.Add(line);
  int declarations = 2;
  for (int i = 0; i < 10000; ++i) {
    list.Insert(declarations++, "  Button" + std::to_string(i) + " : TButton;");
    list.Add("  with Button" + std::to_string(i) + " do begin");
  }
  EXPECT_EQ(list.SegmentCount(), 2);
  EXPECT_EQ(list.Get(10001), "  Button9999 : TButton;");
  EXPECT_EQ(list.Get(10002), "Begin");
}

TEST(SplitLines, LinesEndAtCrLfCrOrLf) {
  EXPECT_THAT(SplitLines("a\r\nb\rc\nd"), ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(SplitLines("a\r\n\r\n"), ElementsAre("a", ""));
  EXPECT_THAT(SplitLines("\n\r"), ElementsAre("", ""));
  EXPECT_THAT(SplitLines("a\r\r\nb\r"), ElementsAre("a", "", "b"));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace quarlin
