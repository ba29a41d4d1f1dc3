// Our layout against the LCL's boxes: what is compared, by position alone, and left out.
#include "roundtrip/layout_compare.h"

#include <gtest/gtest.h>

namespace quarlin::roundtrip {
namespace {

TEST(LayoutCompare, CountsEachBoxAsComparedByPositionOnlyOrLeftOutForItsReason) {
  FormLayout ours;
  ours.clientWidth = 300;
  ours.clientHeight = 200;
  auto add = [&](const char* name, LayoutRect rect, bool sized, bool placed, bool arranged) {
    LayoutControl control;
    control.name = name;
    control.rect = rect;
    control.sizedByText = sized;
    control.placedByText = placed;
    control.placedByParent = arranged;
    ours.controls.push_back(control);
  };
  add("Exact", {10, 10, 75, 25}, false, false, false);
  add("Off", {10, 40, 75, 25}, false, false, false);
  add("Label", {10, 70, 40, 14}, true, false, false);
  add("Moved", {200, 10, 90, 25}, true, true, false);
  add("InBar", {0, 0, 23, 22}, false, false, true);
  const auto theirs = ParseLclLayout(
      "F\tTForm\t0\t0\t301\t199\t1\n"
      "Exact\tTButton\t11\t9\t76\t27\t1\n"    // within 2 pixels on every edge
      "Off\tTButton\t10\t44\t75\t25\t1\n"     // 4 pixels lower
      "Label\tTLabel\t10\t71\t62\t17\t1\n"    // its size from its text, its place the same
      "Moved\tTButton\t150\t10\t140\t27\t1\n" // its place from its caption's width
      "InBar\tTToolButton\t0\t0\t23\t22\t1\n"
      "\tTPanelBitBtn\t0\t0\t1\t1\t1\n"
      "Hidden\tTButton\t0\t0\t1\t1\t0\n");
  const LayoutAgreement a = CompareLayouts(ours, theirs);
  EXPECT_EQ(a.compared, 4);  // the form, Exact, Off, Label
  EXPECT_EQ(a.agreed, 3);
  EXPECT_EQ(a.positionOnly, 1);
  EXPECT_EQ(a.textPlaced, 1);
  EXPECT_EQ(a.leftOut, 2);  // the tool button and the nameless button
  ASSERT_EQ(a.differences.size(), 1u);
  EXPECT_EQ(a.differences[0], "Off (TButton): ours 10,40 75x25, the LCL's 10,44 75x25");
}

}  // namespace
}  // namespace quarlin::roundtrip
