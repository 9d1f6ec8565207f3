// Where the tutorial's text box and continue tip sit: the placement rules on a table of screens, and
// every step of every guide with a window on the real game screen, where the box must leave the top
// bar and the window in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "board/GuideLayer.h"
#include "board/GuidePlacement.h"
#include "board/ShippedScreenSupport.h"

namespace {

using guideplacement::kGap;
using guideplacement::Span;

// --- the rules -------------------------------------------------------------------------------------

// The game screen's heights: 480 high, the booster bar up to 100, the top bar from 426.
constexpr float kHeight = 480;
constexpr Span kBetweenBars{100, 426};
constexpr float kBox = 95;
constexpr float kTip = 40;

struct PlacementCase {
  const char* name;
  Span window;  // none when empty
  bool boxNearBottom;
  Span box;  // where it goes
  Span tip;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class GuidePlacementRules : public testing::TestWithParam<PlacementCase> {};

TEST_P(GuidePlacementRules, TheBoxGoesNearestItsUsualPlaceWhereItLeavesTheTopBarAndTheWindowInView) {
  const PlacementCase& c = GetParam();
  const std::optional<Span> window = c.window.length() > 0 ? std::optional<Span>(c.window) : std::nullopt;
  const guideplacement::Screen screen{kHeight, kBetweenBars, window, kBox, kTip, c.boxNearBottom};
  const guideplacement::Placement at = guideplacement::place(screen);
  EXPECT_NEAR(at.boxCentre - kBox / 2, c.box.low, 0.01);
  EXPECT_NEAR(at.boxCentre + kBox / 2, c.box.high, 0.01);
  EXPECT_NEAR(at.tipCentre - kTip / 2, c.tip.low, 0.01);
  EXPECT_NEAR(at.tipCentre + kTip / 2, c.tip.high, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GuidePlacementRules,
    testing::Values(
        // Room above the window: the box against the top bar, the tip at its usual place below the window.
        PlacementCase{"FitsAboveWhereAsked", {177.5, 247.5}, false, {327, 422}, {130, 170}},
        // Asked for the top but the window reaches too high: just below the window instead, and the
        // tip, away from the box, above it.
        PlacementCase{"TooLittleRoomAboveGoesBelow", {247.5, 352.5}, false, {148.5, 243.5}, {356.5, 396.5}},
        // Asked for the bottom: against the booster bar, not over it.
        PlacementCase{"FitsBelowWhereAsked", {247.5, 320}, true, {104, 199}, {324, 364}},
        PlacementCase{"TooLittleRoomBelowGoesAbove", {142.5, 247.5}, true, {251.5, 346.5}, {350.5, 390.5}},
        // The window fills the height between the bars: the box reaches down over the booster bar,
        // which takes no touches during a step, and never over the top bar; the tip goes below it.
        PlacementCase{"NoRoomBetweenTheBars", {177.5, 422.5}, true, {78.5, 173.5}, {34.5, 74.5}},
        // The far side full: the tip sits between the box and the window when it fits there.
        PlacementCase{"TipBetweenBoxAndWindow", {247.5, 422.5}, true, {104, 199}, {203.5, 243.5}},
        // Nor there: over the booster bar, clear of the box.
        PlacementCase{"TipOverTheBoosterBar", {212.5, 422.5}, true, {104, 199}, {60, 100}},
        // No window: the box in the middle, the tip at its usual place.
        PlacementCase{"NoWindow", {0, 0}, false, {192.5, 287.5}, {130, 170}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// --- every guided step on the game screen ----------------------------------------------------------

using shippedscreen::cover;
using shippedscreen::onScreen;

class GuideOnTheGameScreen : public shippedscreen::ShippedScreenFixture {
 protected:
  void SetUp() override {
    ShippedScreenFixture::SetUp();
    GameData::getInstance()->setGuideLevel(0);
  }
  // Level `level`'s screen with its guide's first step showing.
  static GameScene* playWithGuide(int level) {
    GameScene* game = play(level);
    if (game)
      engine::Director::getInstance().advanceUntil([game] { return game->display.guideLayer != nullptr; },
                                                   15);
    return game;
  }
};

TEST_F(GuideOnTheGameScreen, EveryStepLeavesTheTopBarAndTheWindowInView) {
  // The levels whose guides open a window on the board.
  for (const int level : {1, 2, 3, 4, 5, 6, 9, 201}) {
    SCOPED_TRACE("level " + std::to_string(level));
    GameScene* game = playWithGuide(level);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->display.guideLayer, nullptr);
    ASSERT_NE(game->display.layerTop, nullptr);
    ASSERT_NE(game->display.layerBottom, nullptr);
    const engine::Rect topBar = onScreen(game->display.layerTop);
    const engine::Rect boosterBar = onScreen(game->display.layerBottom);
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    int windows = 0;
    for (GuideLayer* guide = game->display.guideLayer; guide->isActive(); game->advanceGuide()) {
      SCOPED_TRACE("step " + std::to_string(guide->getStep()));
      if (!guide->getCurrent()->clipVisible) continue;
      ++windows;
      const engine::Rect window = guide->windowRect();
      const engine::Rect box = guide->textBox->getBoundingBox();
      EXPECT_GE(box.minY(), 0);
      EXPECT_LE(box.maxX(), screen.width);
      EXPECT_FALSE(cover(box, topBar)) << "the moves, score and target stay in view";
      EXPECT_FALSE(cover(box, window)) << "the guided cells stay in view";
      const float roomAbove = topBar.minY() - window.maxY();
      const float roomBelow = window.minY() - boosterBar.maxY();
      if (std::max(roomAbove, roomBelow) >= box.size.height + 2 * kGap) {
        EXPECT_FALSE(cover(box, boosterBar)) << "with room between the bars the box keeps off the boosters";
      }
      if (guide->continueTip->isVisible()) {
        const engine::Rect tip = guide->continueTip->getBoundingBox();
        EXPECT_FALSE(cover(tip, topBar));
        EXPECT_FALSE(cover(tip, window));
        EXPECT_FALSE(cover(tip, box));
      }
    }
    EXPECT_GT(windows, 0);
  }
}

}  // namespace
