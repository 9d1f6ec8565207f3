// The tutorial guide on the game screen: the windows and hand of level 1, touches outside the window
// refused, text steps closed by a tap, guides that have no steps, challenge mode, and the darkening.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Touch.h"
#include "board/GuideTestSupport.h"
#include "progress/GameData.h"

namespace {

using engine::Rect;
using engine::Vec2;

class GuideOnScreen : public guidetest::GuideFixture {
 protected:
  GuideLayer* guide() const { return screen ? screen->display.guideLayer : nullptr; }
  // The window that cells x0..x1 by y0..y1 make on the screen.
  Rect cellsRect(int x0, int y0, int x1, int y1) const {
    const Vec2 lb = screen->display.bottomLayer->convertToWorldSpace(Vec2(x0 * 35.0f, y0 * 35.0f));
    const Vec2 rt =
        screen->display.bottomLayer->convertToWorldSpace(Vec2((x1 + 1) * 35.0f, (y1 + 1) * 35.0f));
    return Rect(lb.x, lb.y, rt.x - lb.x, rt.y - lb.y);
  }
  static void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.minX(), want.minX(), 0.01);
    EXPECT_NEAR(got.minY(), want.minY(), 0.01);
    EXPECT_NEAR(got.maxX(), want.maxX(), 0.01);
    EXPECT_NEAR(got.maxY(), want.maxY(), 0.01);
  }
  // The middle of the left edge of a cell, where the hand's top-left corner points.
  Vec2 leftMiddle(int x, int y) const {
    return screen->display.bottomLayer->convertToWorldSpace(Vec2(x * 35.0f, y * 35.0f + 17.5f));
  }
  // A finger down at a point: true when the board took it (the touched piece is set).
  bool boardTakes(Vec2 at) {
    screen->turn.setTouched(nullptr);
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    const int id = nextTouchId++;
    touches.touchBegan(id, at);
    const bool taken = screen->turn.touchedCandy.get() != nullptr;
    touches.touchCancelled(id, at);
    return taken;
  }
};

TEST_F(GuideOnScreen, LevelOneOpensWithTheHandOverItsFirstMoveAndOnlyTheWindowReachesTheBoard) {
  ASSERT_TRUE(play(1));
  ASSERT_NE(guide(), nullptr);
  EXPECT_TRUE(guide()->isActive());
  EXPECT_TRUE(guide()->isVisible());
  EXPECT_EQ(guide()->getStep(), 1);
  EXPECT_EQ(guide()->getParent(), screen);
  EXPECT_EQ(guide()->getLocalZOrder(), GameScene::kGuideDepth);
  expectRect(guide()->windowRect(), cellsRect(6, 4, 7, 6));
  const Vec2 start = leftMiddle(6, 6);
  const Vec2 end = leftMiddle(7, 6);
  EXPECT_NEAR(guide()->handStart().x, start.x, 0.01);
  EXPECT_NEAR(guide()->handStart().y, start.y, 0.01);
  EXPECT_NEAR(guide()->handEnd().x, end.x, 0.01);
  EXPECT_NEAR(guide()->handEnd().y, end.y, 0.01);
  EXPECT_TRUE(guide()->hand->isVisible());
  EXPECT_FALSE(guide()->continueTip->isVisible());
  // The hand reaches the next cell after its 1 s move and is back 2 s later.
  engine::Director::getInstance().advance(1.05);
  EXPECT_NEAR(guide()->hand->getPosition().x, end.x, 0.5);
  engine::Director::getInstance().advance(2.0);
  EXPECT_NEAR(guide()->hand->getPosition().x, start.x, 0.5);

  EXPECT_TRUE(boardTakes(cellCentre(6, 6)));
  EXPECT_TRUE(boardTakes(cellCentre(7, 4)));
  EXPECT_FALSE(boardTakes(cellCentre(5, 6)));
  EXPECT_FALSE(boardTakes(cellCentre(6, 7)));
  EXPECT_FALSE(boardTakes(cellCentre(8, 5)));
  EXPECT_FALSE(boardTakes(cellCentre(6, 3)));
}

TEST_F(GuideOnScreen, LevelOneStepsThroughThreeMovesAndAClosingText) {
  ASSERT_TRUE(play(1));
  ASSERT_NE(guide(), nullptr);
  // The second and third windows and hands, as each end of turn shows them.
  screen->hideGuide();
  EXPECT_FALSE(guide()->isVisible());
  screen->advanceGuide();
  EXPECT_TRUE(guide()->isVisible());
  expectRect(guide()->windowRect(), cellsRect(5, 3, 6, 5));
  EXPECT_NEAR(guide()->handEnd().x, leftMiddle(6, 4).x, 0.01);
  screen->advanceGuide();
  expectRect(guide()->windowRect(), cellsRect(3, 2, 5, 3));
  // Hand state 2: the hand moves up a cell.
  EXPECT_NEAR(guide()->handEnd().x, leftMiddle(4, 3).x, 0.01);
  EXPECT_NEAR(guide()->handEnd().y, leftMiddle(4, 3).y, 0.01);
  screen->advanceGuide();
  ASSERT_TRUE(guide()->getCurrent());
  EXPECT_EQ(guide()->getCurrent()->textId, 4);
  EXPECT_FALSE(guide()->hand->isVisible());
  EXPECT_TRUE(guide()->continueTip->isVisible());
  // The closing text takes a tap anywhere, even on the board, and the guide ends.
  EXPECT_FALSE(boardTakes(cellCentre(0, 0)));
  EXPECT_FALSE(guide()->isActive());
  EXPECT_FALSE(guide()->isVisible());
  EXPECT_TRUE(boardTakes(cellCentre(0, 0)));
  // The next end of turn takes the ended guide off the screen.
  GuideLayer* ended = guide();
  screen->advanceGuide();
  EXPECT_EQ(guide(), nullptr);
  for (const auto& child : screen->getChildren()) EXPECT_NE(child.get(), ended);
}

TEST_F(GuideOnScreen, ATextOnlyGuideClosesWithATapAndThePlayGoesOn) {
  ASSERT_TRUE(play(7));
  ASSERT_NE(guide(), nullptr);
  ASSERT_TRUE(guide()->getCurrent());
  EXPECT_EQ(guide()->getCurrent()->textId, 38);
  EXPECT_FALSE(guide()->getCurrent()->clipVisible);
  EXPECT_TRUE(guide()->windowRect().size.width == 0);
  // Without a window the text box sits at the screen's centre.
  const engine::Size win = engine::Director::getInstance().getWinSize();
  EXPECT_NEAR(guide()->textBox->getPosition().x, win.width / 2, 0.01);
  EXPECT_NEAR(guide()->textBox->getPosition().y, win.height / 2, 0.01);
  tap(Vec2(10, 10));
  EXPECT_FALSE(guide()->isActive());
  EXPECT_TRUE(boardTakes(cellCentre(3, 3)));
}

TEST_F(GuideOnScreen, ALevelWithoutStepsEndsAtOnceAndLeavesAtTheFirstEndOfTurn) {
  ASSERT_TRUE(play(8));
  ASSERT_NE(guide(), nullptr);
  EXPECT_FALSE(guide()->isActive());
  EXPECT_FALSE(guide()->isVisible());
  EXPECT_EQ(guide()->getStep(), 0);
  EXPECT_TRUE(boardTakes(cellCentre(4, 4)));
  screen->advanceGuide();
  EXPECT_EQ(guide(), nullptr);
}

TEST_F(GuideOnScreen, ChallengeModeShowsNoGuide) {
  GameData::getInstance()->setCurrentMode(1);
  ASSERT_TRUE(play(1));
  ASSERT_NE(guide(), nullptr);
  EXPECT_FALSE(guide()->isActive());
  EXPECT_FALSE(guide()->isVisible());
  EXPECT_TRUE(boardTakes(cellCentre(0, 0)));
}

TEST_F(GuideOnScreen, AStoredGuideLevelAtOrAboveTheStageOpensNone) {
  GameData::getInstance()->setGuideLevel(1);
  ASSERT_TRUE(play(1));
  EXPECT_EQ(guide(), nullptr);
}

TEST_F(GuideOnScreen, ABoxAtTheBottomPutsTheTipNearTheTop) {
  ASSERT_TRUE(play(2));
  ASSERT_NE(guide(), nullptr);
  ASSERT_TRUE(guide()->getCurrent());
  ASSERT_EQ(guide()->getCurrent()->boxPosition, 1);
  const engine::Size win = engine::Director::getInstance().getWinSize();
  // Near the bottom is just above the booster bar, not over it.
  EXPECT_NEAR(guide()->textBox->getBoundingBox().minY(), screen->heightBetweenBars().low + guideplacement::kGap, 0.01);
  // Level 2's second step has a window but no hand: a tap closes it, and its tip shows near the top.
  screen->advanceGuide();
  ASSERT_TRUE(guide()->getCurrent());
  EXPECT_FALSE(guide()->getCurrent()->handVisible);
  EXPECT_TRUE(guide()->continueTip->isVisible());
  EXPECT_NEAR(guide()->continueTip->getPosition().y + 20, win.height - 150, 0.01);
  tap(Vec2(10, 10));
  ASSERT_TRUE(guide()->getCurrent());
  EXPECT_EQ(guide()->getCurrent()->textId, 7);
}

TEST_F(GuideOnScreen, TheDarkeningLeavesTheWindowClear) {
  ASSERT_TRUE(play(1));
  ASSERT_NE(guide(), nullptr);
  const Rect window = guide()->windowRect();
  auto brightness = [](engine::Color4B c) { return c.r + c.g + c.b; };
  // The same board point with and without the overlay: inside the window it is unchanged, outside it
  // is much darker.
  const Vec2 inside(window.midX(), window.minY() + 5);
  const Vec2 outside = cellCentre(1, 1);
  ASSERT_FALSE(guide()->textBox->getBoundingBox().containsPoint(outside)) << "the probe is a darkened cell, not the box";
  guide()->setVisible(false);
  engine::Director::getInstance().advance(1.0 / 60);
  const int insideBare = brightness(pixelAtDesign(inside.x, inside.y));
  const int outsideBare = brightness(pixelAtDesign(outside.x, outside.y));
  guide()->setVisible(true);
  engine::Director::getInstance().advance(1.0 / 60);
  EXPECT_NEAR(brightness(pixelAtDesign(inside.x, inside.y)), insideBare, 6);
  EXPECT_LT(brightness(pixelAtDesign(outside.x, outside.y)), outsideBare / 2 + 6);
  surface->screenshot(std::string(::testing::TempDir()) + "guide-level1.png");
}

}  // namespace

namespace {

class GuideDarkening : public guidetest::GuideFixture {};

TEST_F(GuideDarkening, AStepWithoutAWindowDarkensTheWholeScreen) {
  ASSERT_TRUE(play(7));
  GuideLayer* guide = screen->display.guideLayer;
  ASSERT_NE(guide, nullptr);
  auto brightness = [](engine::Color4B c) { return c.r + c.g + c.b; };
  const engine::Vec2 probe = cellCentre(1, 1);
  guide->setVisible(false);
  engine::Director::getInstance().advance(1.0 / 60);
  const int bare = brightness(pixelAtDesign(probe.x, probe.y));
  guide->setVisible(true);
  engine::Director::getInstance().advance(1.0 / 60);
  EXPECT_NE(guide->darkening->getLastClipPath(), engine::ClippingNode::ClipPath::NotDrawn);
  EXPECT_LT(brightness(pixelAtDesign(probe.x, probe.y)), bare / 2 + 6);
}

}  // namespace
