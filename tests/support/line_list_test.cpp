// The line store behind both panes.
#include "support/line_list.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The lines as ForEachRun hands them on, and as they should be: each followed by CR LF.
std::string Runs(const LineList& list) {
  std::string text;
  list.ForEachRun([&](std::string_view run, bool ended) {
    text.append(run);
    if (!ended) text += "\r\n";
  });
  return text;
}
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Texts handed over with the places of their lines, as the generator's sections hand theirs:
// what lies between the lines ("|", a missing line end) is never one of them.
void AddHandedOver(LineList& list) {
  list.AddTexts({"one\r\ntwo\r\n", "three|four\r\nfive"},
                {{0, 0, 3}, {0, 5, 3}, {1, 0, 5}, {1, 6, 4}, {1, 12, 4}});
}

// The random mix, from an empty list and from an adopted text; lines of up to a few hundred
// characters, so that replaced and deleted lines leave enough behind to be copied away.
// With `churn`, most steps replace or delete lines, and what they leave behind soon outweighs
// the lines.
void CheckAgainstAPlainList(LineList& list, std::vector<std::string> model, unsigned seed, bool churn = false) {
  std::mt19937 random(seed);
  for (int step = 0; step < 20000; ++step) {
    const int size = static_cast<int>(model.size());
    const unsigned draw = random() % 10;
    const unsigned op = !churn ? draw : draw < 2 ? 0 : draw < 4 ? 3 : draw < 6 ? 7 : 9;
    const std::string line = std::to_string(step) + std::string(random() % 300, 'x');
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
  const LineList::Reader reader(list);
  ASSERT_EQ(reader.Count(), list.Count());
  for (int i = 0; i < reader.Count(); ++i) ASSERT_EQ(reader[i], model[static_cast<std::size_t>(i)]);
  EXPECT_EQ(Runs(list), Joined(model));
  std::size_t characters = 0;
  for (const std::string& line : model) characters += line.size();
  EXPECT_EQ(list.CharacterCount(), characters);
  EXPECT_LE(list.SegmentCount(), 32);
}

TEST(LineList, BehavesLikeAPlainListUnderAnyMixOfOperations) {
  LineList list;
  CheckAgainstAPlainList(list, {}, 7);
  LineList adopted;
  adopted.AssignText("object Form1: TForm1\r\n  Left = 8\r\n\r\nend\r\n");
  CheckAgainstAPlainList(adopted, {"object Form1: TForm1", "  Left = 8", "", "end"}, 11);
  LineList churned;
  churned.AssignText("object Form1: TForm1\r\n  Left = 8\r\n\r\nend\r\n");
  CheckAgainstAPlainList(churned, {"object Form1: TForm1", "  Left = 8", "", "end"}, 13, true);
  LineList handedOver;
  AddHandedOver(handedOver);
  CheckAgainstAPlainList(handedOver, {"one", "two", "three", "four", "five"}, 17);
}

TEST(LineList, TextsHandedOverBecomeLinesWhereverTheyAreAdded) {
  LineList list;
  list.Add("first");
  AddHandedOver(list);
  list.Add("last");
  AddHandedOver(list);
  const std::vector<std::string> lines{"first", "one", "two", "three", "four", "five", "last",
                                       "one", "two", "three", "four", "five"};
  EXPECT_EQ(list.ToVector(), lines);
  EXPECT_EQ(list.CharacterCount(), 9u + 2 * 19u);
  EXPECT_EQ(Runs(list), Joined(lines));
  // Runs of lines with their ends in place go as they lie: one for "one" and "two" with the end
  // after them, none past a text's end.
  std::vector<std::pair<std::string, bool>> runs;
  list.ForEachRun([&](std::string_view run, bool ended) { runs.emplace_back(run, ended); });
  EXPECT_EQ(runs[1], std::make_pair(std::string("one\r\ntwo\r\n"), true));
  EXPECT_EQ(runs[2], std::make_pair(std::string("three"), false));
  EXPECT_EQ(runs[3], std::make_pair(std::string("four\r\nfive"), false));
  // A line shortened in place leaves characters behind that are no line end.
  list.Put(1, "on");
  EXPECT_THAT(Runs(list), ::testing::StartsWith("first\r\non\r\ntwo\r\n"));
}

TEST(LineList, LinesTakenFromTheListItselfAreCopiedWhole) {
  // A line given as a view of another of the same list, where storing it needs a new chunk or
  // it shrinks or grows the line it is a part of.
  LineList list;
  list.AssignText("abcdef\n" + std::string(100000, 'y'));
  list.Add(list.Get(1));
  list.Put(0, list.Get(0).substr(2));
  list.Insert(1, list.Get(0));
  list.Put(0, list.Get(2));
  EXPECT_THAT(list.ToVector(), ElementsAre(std::string(100000, 'y'), "cdef", std::string(100000, 'y'),
                                           std::string(100000, 'y')));
}

TEST(LineList, ViewsStayValidUntilTheNextChange) {
  LineList list;
  list.AssignText("first\r\nsecond\r\nthird");
  for (int i = 0; i < 1000; ++i) list.Add("line " + std::to_string(i));
  std::vector<std::string_view> views;
  list.ForEach([&](std::string_view line) { views.push_back(line); });
  // Reads in any order, even far apart, move nothing.
  for (int i = list.Count() - 1; i >= 0; i -= 7) ASSERT_EQ(list.Get(i), views[static_cast<std::size_t>(i)]);
  EXPECT_EQ(views[1], "second");
  EXPECT_EQ(views[1002], "line 999");
  EXPECT_EQ(list.Get(2).data(), views[2].data());
}

TEST(LineList, CopiesHoldTheirOwnCharactersAndMovesKeepThem) {
  const std::vector<std::string> lines{"object Form1: TForm1", "  Left = 8", "one", "two", "three", "four",
                                       "five", "added"};
  auto made = [] {
    LineList list;
    list.AssignText("object Form1: TForm1\r\n  Left = 8\r\n");
    AddHandedOver(list);
    list.Add("added");
    return list;
  };
  std::vector<LineList> lists;
  for (int i = 0; i < 40; ++i) lists.push_back(made());  // grown by copies or moves, the originals gone
  LineList copied = lists[3];
  lists.clear();
  EXPECT_EQ(copied.ToVector(), lines);
  copied.Add("more");
  LineList assigned;
  assigned.Add("old");
  {
    const LineList source = made();
    assigned = source;
  }
  EXPECT_EQ(assigned.ToVector(), lines);
  LineList moved = std::move(assigned);
  EXPECT_EQ(moved.ToVector(), lines);
  EXPECT_EQ(Runs(moved), Joined(lines));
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

// Where a line ends, as SplitLines and AssignText both read it.
TEST(SplitLines, LinesEndAtCrLfCrOrLf) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n\r", {"", ""}},
      {"a\r\r\nb\r", {"a", "", "b"}},
      {"\r", {""}},
      {"\r\n", {""}},
      {"\n\n\n", {"", "", ""}},
      {"last", {"last"}},
      // Long lines, where the ends are looked for sixteen bytes at a time: a CR LF across two
      // of them, a lone CR at the end of one.
      {std::string(47, 'a') + "\r\n" + std::string(14, 'b') + "\r" + std::string(16, 'c') + "\n\r\n",
       {std::string(47, 'a'), std::string(14, 'b'), std::string(16, 'c'), ""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    LineList list;
    list.Add("before");
    list.AssignText(c.text);
    EXPECT_EQ(list.ToVector(), c.lines) << c.text;
    EXPECT_EQ(list.Empty(), c.lines.empty());
  }
}

}  // namespace
}  // namespace quarlin
