// The growable item array.
#include "support/elastra.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace quarlin {
namespace {

// Data() is null while the array holds nothing, and a string must not be built from a null
// pointer. The length comes from ByteSize(), so items holding zero bytes are kept whole.
std::string Items(const TElastra& a) {
  return a.Data() == nullptr ? std::string() : std::string(static_cast<const char*>(a.Data()), static_cast<std::size_t>(a.ByteSize()));
}

// For arrays of item size 1 only: Add gets the address of a single char, and a larger item size
// would read past it.
void AddAll(TElastra& a, const std::string& items) {
  for (const char c : items) a.Add(&c);
}

TEST(TElastra, CreateAcceptsItemSizesFrom1To65519) {
  for (const int size : {0, -1, 65520}) {
    try {
      TElastra a(size);
      FAIL() << size;
    } catch (const EElastraCreateError& e) {
      EXPECT_STREQ(e.what(), "Dynamic Array: Invalid Item Size");
    }
  }
  for (const int size : {1, 65519}) {
    TElastra a(size);
    EXPECT_EQ(a.ItemSize(), size);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.ByteSize(), 0);
    EXPECT_EQ(a.Data(), nullptr);
  }
}

TEST(TElastra, DeleteOnAnEmptyArrayOrANegativeIndexRemovesNothing) {
  TElastra a(1);
  try {
    a.Delete(0);
    FAIL();
  } catch (const EElastraDelError& e) {
    EXPECT_STREQ(e.what(), "Dynamic Array: Unable to delete element.");
  }
  AddAll(a, "AB");
  // A negative index throws even when there are items to delete, and the check after it shows that
  // the failed call left both in place.
  EXPECT_THROW(a.Delete(-1), EElastraDelError);
  EXPECT_EQ(Items(a), "AB");
}

TEST(TElastra, AddThenDeleteToEmptyThenAddAgain) {
  TElastra a(4);
  const std::int32_t value = 0x01020304;
  void* block = a.Add(&value);
  // With a single item, the start of the block and the address of that item coincide, so this
  // holds for either reading of what Add returns.
  EXPECT_EQ(block, a.Data());
  EXPECT_EQ(a.ByteSize(), 4);
  // Deleting the only item leaves no block at all: the returned pointer and Data() are both null,
  // and the next Add has to start from nothing.
  EXPECT_EQ(a.Delete(0), nullptr);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.ByteSize(), 0);
  a.Add(&value);
  EXPECT_EQ(a.Count(), 1);
  std::int32_t back = 0;
  std::memcpy(&back, a.Data(), 4);
  EXPECT_EQ(back, value);
}

TEST(TElastra, DeleteMovesTheLaterItemsDownOrDropsTheLast) {
  struct Case {
    int index;
    const char* left;
  };
  // Index 5 lies past the three items, yet it throws nothing and drops the last one, just as index
  // 2 does. Only a negative index or an empty array is an error.
  for (const Case c : {Case{0, "BC"}, Case{1, "AC"}, Case{2, "AB"}, Case{5, "AB"}}) {
    TElastra a(1);
    AddAll(a, "ABC");
    a.Delete(c.index);
    EXPECT_EQ(Items(a), c.left) << c.index;
    EXPECT_EQ(a.Count(), 2);
  }
}

TEST(TElastra, DeleteTheFirstOf40000Items) {
  TElastra a(1);
  std::string items;
  for (int i = 0; i < 40000; ++i) items += static_cast<char>('a' + i % 26);
  AddAll(a, items);
  // The 39999 bytes behind the first item all move down by one, a distance and count beyond what a
  // signed 16-bit number holds.
  a.Delete(0);
  EXPECT_EQ(a.Count(), 39999);
  EXPECT_EQ(Items(a), items.substr(1));
}

TEST(TElastra, ItemsOfSeveralBytesAndBlocksBeyond64K) {
  TElastra a(3);
  for (int i = 0; i < 30000; ++i) {
    // Each item carries its own index, low byte first: 29999 is 0x752F, so the last item, at byte
    // 89997, begins with 0x2F and 0x75.
    const unsigned char item[3] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 7};
    a.Add(item);
  }
  EXPECT_EQ(a.ByteSize(), 90000);
  const auto* bytes = static_cast<const unsigned char*>(a.Data());
  EXPECT_EQ(bytes[3 * 29999], static_cast<unsigned char>(29999));
  EXPECT_EQ(bytes[3 * 29999 + 1], static_cast<unsigned char>(29999 >> 8));
}

TEST(TElastra, ItemsSurviveTheArrayShrinkingAndGrowingAgain) {
  TElastra a(3);
  std::string items;
  for (int i = 0; i < 1000; ++i) {
    // The three bytes repeat together only after 16640 items, so all 1000 items differ and one
    // that lands in the wrong place shows.
    const char item[3] = {static_cast<char>('a' + i % 26), static_cast<char>('A' + i % 20), static_cast<char>(i)};
    a.Add(item);
    items.append(item, 3);
  }
  // From the front and from the back, down to a few items.
  for (int i = 0; i < 600; ++i) a.Delete(0);
  for (int i = 0; i < 395; ++i) a.Delete(a.Count() - 1);
  // Of 1000 items, 600 go from the front and 395 from the back, which leaves items 600 to 604,
  // bytes 1800 to 1814 of the text.
  items = items.substr(3 * 600, 3 * 5);
  EXPECT_EQ(a.Count(), 5);
  EXPECT_EQ(Items(a), items);
  for (int i = 0; i < 200; ++i) {
    const char item[3] = {'x', static_cast<char>(i), 'z'};
    a.Add(item);
    items.append(item, 3);
  }
  EXPECT_EQ(a.Count(), 205);
  EXPECT_EQ(a.ByteSize(), 615);
  EXPECT_EQ(Items(a), items);
}

TEST(TElastra, AddItemsAppendsAsManyAddsWould) {
  TElastra many(2), one(2);
  // Adding no items to an empty array allocates nothing and returns null, while a negative count
  // throws; the count stays 0 after both.
  EXPECT_EQ(many.AddItems("xx", 0), nullptr);
  EXPECT_THROW(many.AddItems("xx", -1), EElastraAddError);
  EXPECT_EQ(many.Count(), 0);
  std::string items;
  for (int i = 0; i < 5000; ++i) items += static_cast<char>('a' + i % 26);
  // Runs of different lengths, across the block's growth.
  for (std::size_t at = 0, run = 1; at < items.size(); at += 2 * run, run = run % 37 + 1) {
    // A run is counted in items of two bytes and goes from 1 to 37, then starts again at 1. The
    // last run is cut to the items that are left, so that AddItems never reads past the text.
    const std::size_t pairs = std::min(run, (items.size() - at) / 2);
    many.AddItems(items.data() + at, static_cast<std::int32_t>(pairs));
  }
  for (std::size_t at = 0; at < items.size(); at += 2) one.Add(items.data() + at);
  EXPECT_EQ(many.Count(), 2500);
  EXPECT_EQ(many.ByteSize(), 5000);
  EXPECT_EQ(Items(many), Items(one));
}

}  // namespace
}  // namespace quarlin
