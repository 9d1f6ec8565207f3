// Character-map labels: cells picked row by row from the first character, image switching, characters off the map.
#include <gtest/gtest.h>

#include "engine/LabelAtlas.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::Frame;
using labels_test::LabelsFixture;
using labels_test::LogCapture;

namespace {

// A distinct colour per digit; `shift` makes a second map with the same cells.
Color4B digitColour(int digit, int shift) {
  // Digit 9 with shift 3 gives d = 2 and the colour (80, 210, 60). Neighbouring values of d lie 20
  // apart in red and green, far more than near() tolerates.
  const int d = (digit + shift) % 10;
  return {static_cast<uint8_t>(40 + d * 20), static_cast<uint8_t>(250 - d * 20), static_cast<uint8_t>(d % 2 ? 200 : 60),
          255};
}

// Allows 3 steps per channel and ignores alpha.
bool near(Color4B a, Color4B b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

class LabelsCharMap : public LabelsFixture {
 protected:
  void SetUp() override {
    LabelsFixture::SetUp();
    // Cells of 15 x 20 units are 30 x 40 px: digits 0-4 on the top row, 5-9 below.
    for (int shift : {0, 3}) {
      const std::string name = scratch("score" + std::to_string(shift) + ".png");
      // Whole-number division finds the cell: pixel (70, 50) is in row 1, column 2, so it gets
      // digit 1 * 5 + 2 = 7.
      ASSERT_TRUE(labels_test::writePng(name, 150, 80, [shift](int x, int y) { return digitColour(y / 40 * 5 + x / 30, shift); }));
    }
  }
  RefPtr<LabelAtlas> place(const std::string& text) {
    RefPtr<LabelAtlas> label = LabelAtlas::create(text, scratch("score0.png"), 15, 20, '0');
    // A failed create is passed on as null, which the tests catch with ASSERT_TRUE before they use
    // the label.
    if (!label) return nullptr;
    label->setAnchorPoint({0, 0});
    label->setPosition(40, 100);
    scene->addChild(label);
    return label;
  }
  // The colour in the middle of the label's k-th cell.
  Color4B cell(const Frame& frame, int k) const { return frame.atDesign(40 + 15 * k + 7.5f, 110); }
};

TEST_F(LabelsCharMap, EachCharacterShowsItsCell) {
  RefPtr<LabelAtlas> label = place("0719");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getContentSize(), Size(60, 20));
  drawFrame();
  const Frame frame(surface->renderer());
  const int digits[] = {0, 7, 1, 9};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(near(cell(frame, k), digitColour(digits[k], 0))) << "cell " << k;
  EXPECT_TRUE(near(frame.atDesign(40 + 60 + 1, 110), {0, 0, 0, 255})) << "nothing past the last cell";
  // The first cell covers 40..55 across and 100..120 up; these two probes lie just inside its
  // opposite corners.
  EXPECT_TRUE(near(frame.atDesign(41, 100.5f), digitColour(0, 0))) << "cell edges line up with the map's";
  EXPECT_TRUE(near(frame.atDesign(54.5f, 119.5f), digitColour(0, 0)));
}

TEST_F(LabelsCharMap, SwitchingTheImageKeepsTextAndCells) {
  RefPtr<LabelAtlas> label = place("12");
  ASSERT_TRUE(label);
  ASSERT_TRUE(label->setImage(scratch("score3.png")));
  drawFrame();
  {
    const Frame frame(surface->renderer());
    // On the shifted map digit 1 has d = 4, so (120, 170, 60) instead of the first map's (60, 230,
    // 200); a stale image would show.
    EXPECT_TRUE(near(cell(frame, 0), digitColour(1, 3)));
    EXPECT_TRUE(near(cell(frame, 1), digitColour(2, 3)));
  }
  LogCapture log;
  EXPECT_FALSE(label->setImage(scratch("score-missing.png")));
  EXPECT_GE(log.count("score-missing.png"), 1u);
  EXPECT_EQ(label->getImage(), scratch("score3.png"));
  // Text set after the failed switch must still draw from score3.png, the last image that loaded.
  label->setString("5");
  drawFrame();
  EXPECT_TRUE(near(cell(Frame(surface->renderer()), 0), digitColour(5, 3)));
  EXPECT_EQ(label->getContentSize(), Size(15, 20));
}

TEST_F(LabelsCharMap, CharactersOffTheMapLeaveTheirCellEmpty) {
  LogCapture log;
  RefPtr<LabelAtlas> label = place("1A2/");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getContentSize(), Size(60, 20)) << "every byte keeps its cell";
  // The cells are now A, 1, A, 2 and /. 'A' is 17 past '0', beyond the map's ten cells, and '/' is
  // one before it.
  label->setString("A1A2/");
  drawFrame();
  const Frame frame(surface->renderer());
  EXPECT_TRUE(near(cell(frame, 0), {0, 0, 0, 255}));
  EXPECT_TRUE(near(cell(frame, 1), digitColour(1, 0)));
  EXPECT_TRUE(near(cell(frame, 3), digitColour(2, 0)));
  EXPECT_TRUE(near(cell(frame, 4), {0, 0, 0, 255})) << "'/' comes before the first character";
  // 'A' was met three times over the two texts, yet it is logged once.
  EXPECT_EQ(log.count("no cell for char 65"), 1u);
}

TEST_F(LabelsCharMap, TintAndOpacityReachTheCells) {
  RefPtr<LabelAtlas> label = place("0");
  ASSERT_TRUE(label);
  label->setOpacity(0);
  drawFrame();
  EXPECT_EQ(labels_test::findInk(Frame(surface->renderer())).count, 0);
  label->setOpacity(255);
  // A black tint leaves the cell as black as the background, so no ink is found even at full
  // opacity.
  label->setColor({0, 0, 0});
  drawFrame();
  EXPECT_EQ(labels_test::findInk(Frame(surface->renderer())).count, 0);
}

}  // namespace
