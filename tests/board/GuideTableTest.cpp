// The tutorial's fixed table: which steps each guide has, and how one step's line is read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/GuideTable.h"

namespace {

// Checks the guide table at three levels. The parameterised cases compare the raw text found for a
// guide and step with the exact line expected, or with null. One test then walks the table by
// index, parses what is there and checks the hand against its window. The last two feed literal
// lines to the parser, so their results don't depend on the table's content.
struct StepCase {
  int guide;
  int step;
  const char* entry;  // null: the step is absent
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StepCase; without it a failing case prints as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << "guide " << c.guide << " step " << c.step; }

class GuideTableSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(GuideTableSteps, HoldsTheStepOfItsGuide) {
  const StepCase& c = GetParam();
  const char* found = GuideTable::stepEntry(c.guide, c.step);
  if (!c.entry) {
    EXPECT_EQ(found, nullptr);
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, c.entry);
  }
}

// Steps count from 0: guide 1 holds steps 0 to 3, so 4 is already null, and 5 and -1 must be null
// too rather than reach another guide's line.
INSTANTIATE_TEST_SUITE_P(
    Entries, GuideTableSteps,
    ::testing::Values(StepCase{1, 0, "1,6,6,1,1,6,4,2,3,1,0"}, StepCase{1, 2, "1,4,2,2,1,3,2,3,2,3,0"},
                      StepCase{1, 3, "0,0,0,0,0,0,0,0,0,4,0"}, StepCase{1, 4, nullptr},
                      StepCase{3, 0, "0,0,0,0,0,0,0,0,0,9,0"}, StepCase{6, 2, "0,0,0,0,1,3,4,3,4,18,1"},
                      StepCase{7, 0, "0,0,0,0,0,0,0,0,0,38,0"}, StepCase{7, 1, nullptr}, StepCase{8, 0, nullptr},
                      StepCase{165, 0, "0,0,0,0,0,0,0,0,0,200,0"}, StepCase{201, 1, "1,6,5,2,1,5,5,3,2,31,0"},
                      StepCase{381, 0, "0,0,0,0,0,0,0,0,0,44,0"}, StepCase{1001, 0, "0,0,0,0,0,0,0,0,0,1001,0"},
                      StepCase{1003, 0, "0,0,0,0,0,0,0,0,0,1003,0"}, StepCase{1003, 1, nullptr},
                      StepCase{1005, 4, nullptr}, StepCase{1006, 0, nullptr}, StepCase{0, 0, nullptr},
                      StepCase{1, 5, nullptr}, StepCase{1, -1, nullptr}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
      // Test names can't hold a minus sign, so a negative step is spelled out. All negative steps
      // get the same word, so a guide can have just one such case, as names must be unique.
      return "Guide" + std::to_string(info.param.guide) + "Step" + (info.param.step < 0 ? std::string("Minus1")
                                                                                           : std::to_string(info.param.step));
    });

TEST(GuideTable, EveryPresentEntryReadsAndEveryHandMovesRightOrUp) {
  int present = 0;
  int withHand = 0;
  for (int index = 0; index < GuideTable::kEntryCount; ++index) {
    const char* text = GuideTable::entry(index);
    if (!text) continue;
    ++present;
    const std::optional<GuideItem> item = GuideItem::parse(text);
    ASSERT_TRUE(item) << "entry " << index << ": " << text;
    if (item->handVisible) {
      ++withHand;
      EXPECT_TRUE(item->handState == 1 || item->handState == 2) << "entry " << index;
      // The hand's cell lies inside the step's window, so the shown move can be made.
      EXPECT_TRUE(item->clipVisible) << "entry " << index;
      // The window's far edges are exclusive: guide 1's first step has x 6 with width 2 and y 4
      // with height 3, covering cells 6 to 7 by 4 to 6, and its hand at (6, 6) is inside.
      EXPECT_GE(item->handX, item->clipX) << "entry " << index;
      EXPECT_LT(item->handX, item->clipX + item->clipWidth) << "entry " << index;
      EXPECT_GE(item->handY, item->clipY) << "entry " << index;
      EXPECT_LT(item->handY, item->clipY + item->clipHeight) << "entry " << index;
    }
  }
  // Exact totals keep the loop from passing on an empty table; adding or removing a step, or a
  // hand, means updating them.
  EXPECT_EQ(present, 58);
  EXPECT_EQ(withHand, 13);
  EXPECT_EQ(GuideTable::entry(-1), nullptr);
  EXPECT_EQ(GuideTable::entry(GuideTable::kEntryCount), nullptr);
}

TEST(GuideItemParse, ReadsTheElevenFieldsInOrder) {
  const std::optional<GuideItem> item = GuideItem::parse("1,6,6,1,1,6,4,2,3,1,0");
  ASSERT_TRUE(item);
  GuideItem expected;
  expected.handVisible = true;
  expected.handX = 6;
  expected.handY = 6;
  expected.handState = 1;
  expected.clipVisible = true;
  expected.clipX = 6;
  expected.clipY = 4;
  expected.clipWidth = 2;
  expected.clipHeight = 3;
  expected.textId = 1;
  expected.boxPosition = 0;
  EXPECT_EQ(*item, expected);
  // Only "1" means shown.
  const std::optional<GuideItem> two = GuideItem::parse("2,0,0,0,2,0,0,0,0,5,1");
  ASSERT_TRUE(two);
  EXPECT_FALSE(two->handVisible);
  EXPECT_FALSE(two->clipVisible);
  EXPECT_EQ(two->boxPosition, 1);
}

TEST(GuideItemParse, RefusesLinesThatAreNotElevenIntegers) {
  // Each line breaks one rule: no fields, ten, twelve, a letter, an empty field, a trailing comma,
  // a leading space, the wrong separator, and a number too big for 32 bits.
  for (const char* bad : {"", "1,6,6,1,1,6,4,2,3,1", "1,6,6,1,1,6,4,2,3,1,0,0", "1,6,6,1,1,6,4,2,3,1,x",
                          "1,6,6,1,1,6,4,2,3,,0", "1,6,6,1,1,6,4,2,3,1,0,", " 1,6,6,1,1,6,4,2,3,1,0",
                          "1;6;6;1;1;6;4;2;3;1;0", "99999999999,0,0,0,0,0,0,0,0,1,0"}) {
    EXPECT_FALSE(GuideItem::parse(bad)) << '"' << bad << '"';
  }
}

}  // namespace
