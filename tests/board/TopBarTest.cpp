// The game screen's top bar on the real layout: each goal type shows its panel, and what the panel
// shows (icons, counts, the score to reach) sits on the bar, beside the score box, not across it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board/ShippedScreenSupport.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Scale9Sprite.h"

namespace {

using shippedscreen::cover;
using shippedscreen::onScreen;

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

std::string describe(const engine::Rect& r) {
  return std::to_string(r.minX()) + ".." + std::to_string(r.maxX()) + " x " + std::to_string(r.minY()) + ".." +
         std::to_string(r.maxY());
}

struct GoalCase {
  const char* name;
  int level;
  engine::Node* DisplayNodes::*panel;  // the one goal panel shown
};
void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }

class TopBar : public shippedscreen::ShippedScreenFixture, public testing::WithParamInterface<GoalCase> {
 protected:
  void SetUp() override {
    ShippedScreenFixture::SetUp();
    GameData::getInstance()->setGuideLevel(1005);  // no tutorial over the bar
  }
};

TEST_P(TopBar, TheGoalPanelSitsOnTheBarBesideTheScoreBox) {
  const GoalCase& c = GetParam();
  GameScene* game = play(c.level);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->display.layerTop, nullptr);
  engine::Node* shown = game->display.*c.panel;
  ASSERT_NE(shown, nullptr);
  for (engine::Node* panel : {game->display.layerTargetScore, game->display.layerTargetIce,
                              game->display.layerTargetFruit, game->display.layerTargetRation}) {
    EXPECT_EQ(panel->isVisible(), panel == shown);
  }
  const engine::Rect bar = onScreen(game->display.layerTop);
  // The bar's cream face: the bar less its rim, 6 units at the sides and 9 below.
  const engine::Rect face(bar.minX() + 6, bar.minY() + 9, bar.size.width - 12, bar.size.height - 9);
  const engine::Rect scoreLabel = onScreen(game->display.lbScore);
  engine::Rect scoreBox;
  for (const auto& child : game->display.layerTop->getChildren()) {
    if (dynamic_cast<engine::Scale9Sprite*>(child.get()) && cover(onScreen(child.get()), scoreLabel))
      scoreBox = onScreen(child.get());
  }
  ASSERT_GT(scoreBox.size.width, 0) << "the box around the score";

  int shownParts = 0;
  for (const auto& child : shown->getChildren()) {
    if (!child->isVisible()) continue;
    ++shownParts;
    const engine::Rect part = onScreen(child.get());
    SCOPED_TRACE("tag " + std::to_string(child->getTag()) + " at " + describe(part));
    EXPECT_FALSE(cover(part, scoreBox)) << "the score box is " << describe(scoreBox);
    const bool isText = dynamic_cast<engine::Label*>(child.get()) || dynamic_cast<engine::LabelBMFont*>(child.get());
    // Counts and numbers on the face; a picture (with its clear margin) within the bar.
    EXPECT_TRUE(inside(part, isText ? face : bar)) << "the face is " << describe(face);
  }
  EXPECT_GT(shownParts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, TopBar,
    testing::Values(GoalCase{"Score", 1, &DisplayNodes::layerTargetScore},
                    GoalCase{"Ice", 6, &DisplayNodes::layerTargetIce},
                    GoalCase{"Fruit", 9, &DisplayNodes::layerTargetFruit},
                    // Three targets with two-digit counts (37 and 29).
                    GoalCase{"CollectThree", 188, &DisplayNodes::layerTargetRation},
                    // Won by the one-star score before the clock runs out: the score to reach shows.
                    GoalCase{"Time", 91, &DisplayNodes::layerTargetScore}),
    [](const testing::TestParamInfo<GoalCase>& info) { return std::string(info.param.name); });

}  // namespace
