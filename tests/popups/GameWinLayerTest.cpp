// The won popup on the real layout: the stored best score, stars lit one after another with a
// sparkle and a sound, next / replay / map, and the share reward paid once per level.
#include <gtest/gtest.h>

#include "board/GameScene.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "popups/ResultPopupFixture.h"
#include "popups/GameWinLayer.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/ShareCallback.h"
#include "support/StarLook.h"

using engine::RefPtr;

namespace {

// Each test stores a level and its best score, opens the win popup over the scene, then either
// advances the director to watch the stars or presses a button and looks at the screen one frame
// later. Next changes the stored current level, which the following popup or scene reads, so the
// order of the steps matters. The share test goes through the global callback list, where the
// popup is registered while it lives.
class GameWinLayerTest : public popuptest::GameResultFixture {
 protected:
  RefPtr<GameWinLayer> open(int level, int best, int coins = 2) {
    GameData* data = GameData::getInstance();
    data->setCurrentLevel(level);
    // The best score must be stored before getLayer, because the score label and the number of lit
    // stars are checked against it.
    data->setLevelMaxScore(level, best);
    RefPtr<GameWinLayer> popup = GameWinLayer::getLayer(coins);
    if (popup) scene->addChild(popup);
    return popup;
  }
  // Tags run from 0 for the first star to 2 for the third.
  bool lit(GameWinLayer* popup, int tag) const {
    return testsupport::showsLitStar(testsupport::starAt(popup->getStarLayer(), tag));
  }
  // Counts the particle systems that are direct children of the star layer at this moment.
  int sparkles(GameWinLayer* popup) const {
    int n = 0;
    for (const auto& child : popup->getStarLayer()->getChildren())
      if (dynamic_cast<engine::ParticleSystem*>(child.get())) ++n;
    return n;
  }
};

TEST_F(GameWinLayerTest, TwoStarBestLightsTwoStarsOneAfterAnotherWithSparkleAndSound) {
  const LevelItem* item = GameData::getInstance()->getLevelItem(7);
  ASSERT_NE(item, nullptr);
  // A best score exactly on the two-star threshold must already light two stars, so the bound is
  // inclusive.
  RefPtr<GameWinLayer> popup = open(7, item->getTwoStarScore(), 3);
  ASSERT_TRUE(popup);
  engine::Director& director = engine::Director::getInstance();
  // The checks fall at 0.25, 0.35, 0.65 and 1.65 seconds after opening: no star yet, the first,
  // the second, and still no third.
  director.advance(0.25);
  EXPECT_FALSE(lit(popup, 0));
  director.advance(0.1);
  EXPECT_TRUE(lit(popup, 0));
  EXPECT_FALSE(lit(popup, 1));
  EXPECT_EQ(sparkles(popup), 1);
  director.advance(0.3);
  EXPECT_TRUE(lit(popup, 1));
  director.advance(1.0);
  EXPECT_FALSE(lit(popup, 2)) << "the third star keeps its unlit look";
  // The record was cleared in SetUp, so exactly two entries mean one sound for each lit star.
  EXPECT_EQ(engine::Audio::getInstance().recordedEffects(),
            (std::vector<std::string>{"sounds/star.wav", "sounds/star.wav"}));
  EXPECT_EQ(popup->getScoreLabel()->getString(),
            LocalizedText("game_score") + ": " + std::to_string(item->getTwoStarScore()));
  EXPECT_EQ(popup->getCoinsLabel()->getString(), LocalizedText("game_get_coins") + ": 3");
  EXPECT_NE(popup->getTitleLabel()->getString().find("7"), std::string::npos);
}

TEST_F(GameWinLayerTest, NextWithoutALifeForTheHighestLevelGoesToTheMapAndKeepsTheLevel) {
  GameData* data = GameData::getInstance();
  // Level 7 is followed by 8, which is also the maximum, so starting it needs a life and there is
  // none.
  data->setMaxLevel(8);
  data->setLifeCount(0);
  RefPtr<GameWinLayer> popup = open(7, 0);
  press(popup, GameWinLayer::kNext);
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
  EXPECT_EQ(data->getCurrentLevel(), 7);
  // A next that starts no level reports no click.
  EXPECT_TRUE(eventTypes("game_win_click").empty());
}

TEST_F(GameWinLayerTest, NextWithALifeStartsTheNextLevelAndReplayTheSame) {
  GameData* data = GameData::getInstance();
  data->setMaxLevel(8);
  data->setLifeCount(1);
  RefPtr<GameWinLayer> popup = open(7, 0);
  press(popup, GameWinLayer::kNext);
  GameScene* next = screenAfterFrame<GameScene>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(data->getCurrentLevel(), 8);
  EXPECT_EQ(next->getLevel(), 8);

  // Built directly rather than through open, which would overwrite the current level 8 that next
  // has just stored.
  RefPtr<GameWinLayer> again = GameWinLayer::getLayer(1);
  next->addChild(again);
  press(again, GameWinLayer::kReplay);
  GameScene* replay = screenAfterFrame<GameScene>();
  ASSERT_NE(replay, nullptr);
  EXPECT_NE(replay, next);
  EXPECT_EQ(replay->getLevel(), 8);
  EXPECT_EQ(eventTypes("game_win_click"), (std::vector<std::string>{"next", "replay"}));
}

TEST_F(GameWinLayerTest, NextAfterTheLastLevelStoresItAndShowsTheMap) {
  // With 400 won and the maximum at 401, next stores 401 but opens no game scene for it.
  GameData::getInstance()->setMaxLevel(401);
  RefPtr<GameWinLayer> popup = open(400, 0);
  press(popup, GameWinLayer::kNext);
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
  EXPECT_EQ(GameData::getInstance()->getCurrentLevel(), 401);
}

TEST_F(GameWinLayerTest, ShareRewardPaysThreeCoinsOncePerLevelAndOnlyForASuccess) {
  GameData* data = GameData::getInstance();
  data->setCoinsCount(10);
  RefPtr<GameWinLayer> popup = open(9, 0);
  EXPECT_TRUE(g_ShareCallbacks.contains(popup.get()));
  // Any code but kShareSucceeded must leave the 10 coins alone; 500 stands for such a result.
  g_ShareCallbacks.notifyShared(500, "cancelled");
  EXPECT_EQ(data->getCoinsCount(), 10);
  g_ShareCallbacks.notifyShared(HostBridge::kShareSucceeded, "ok");
  EXPECT_EQ(data->getCoinsCount(), 13);
  EXPECT_TRUE(data->isLevelShared(9));
  // Level 9 is marked as shared by now, so a second success leaves the coins at 13.
  g_ShareCallbacks.notifyShared(HostBridge::kShareSucceeded, "ok");
  EXPECT_EQ(data->getCoinsCount(), 13) << "a level's share pays once";
  ASSERT_EQ(recorded()->named("onReward").size(), 1u);
  EXPECT_EQ(std::get<std::string>(*recorded()->named("onReward")[0].arg("reason")), "关卡分享");

  // The raw pointer serves only as a key for the lookup below; once the popup is destroyed it must
  // not be dereferenced.
  ShareCallback* listener = popup.get();
  popup->close();
  popup.reset();
  EXPECT_FALSE(g_ShareCallbacks.contains(listener)) << "a destroyed popup leaves the list";
}

}  // namespace
