// The failed popup on the real layout: its title, the retry while a life is left, the map otherwise.
#include <gtest/gtest.h>

#include "board/GameScene.h"
#include "popups/GameFailLayer.h"
#include "popups/ResultPopupFixture.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"

using engine::RefPtr;

namespace {

// Each test stores a level and a life count, builds the fail popup from them and presses one of
// its buttons by tag. Nothing is replaced during the press itself, so the outcome is read through
// screenAfterFrame, which advances one frame first.
class GameFailLayerTest : public popuptest::GameResultFixture {
 protected:
  RefPtr<GameFailLayer> open(int level, int lives) {
    // Level and lives go in before the popup is built, since its title must name the stored level.
    GameData::getInstance()->setCurrentLevel(level);
    GameData::getInstance()->setLifeCount(lives);
    RefPtr<GameFailLayer> popup = GameFailLayer::getLayer();
    if (popup) scene->addChild(popup);
    return popup;
  }
};

TEST_F(GameFailLayerTest, RetryWithALifeReplaysTheSameLevel) {
  RefPtr<GameFailLayer> popup = open(14, 1);
  ASSERT_TRUE(popup);
  EXPECT_NE(popup->getTitleLabel()->getString().find("14"), std::string::npos);
  press(popup, GameFailLayer::kRetry);
  GameScene* again = screenAfterFrame<GameScene>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getLevel(), 14);
  EXPECT_EQ(GameData::getInstance()->getCurrentLevel(), 14);
}

TEST_F(GameFailLayerTest, RetryWithoutALifeShowsTheMapEvenForAnOldLevel) {
  GameData::getInstance()->setMaxLevel(30);
  // Level 3 lies far below the maximum of 30, so the zero lives alone send the retry to the map.
  RefPtr<GameFailLayer> popup = open(3, 0);
  press(popup, GameFailLayer::kRetry);
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
}

TEST_F(GameFailLayerTest, MapButtonClosesAndShowsTheMap) {
  RefPtr<GameFailLayer> popup = open(3, 2);
  press(popup, GameFailLayer::kMap);
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
}

}  // namespace
