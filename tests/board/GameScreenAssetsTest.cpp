// The game screen loads with it what its level's end shows: every ending (won, lost at once, lost after
// the continue offer, in either mode) shows its banner and its popup without one more picture, font
// page or effect texture decoded after the set-up.
#include <gtest/gtest.h>

#include "board/FinishTestSupport.h"
#include "board/GameScreenAssets.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "popups/GameBackLayer.h"
#include "progress/GameData.h"

namespace {

struct Ending {
  const char* name;
  int mode;   // 0: the level ladder, 1: the challenge
  int stage;  // levels 1 to 4 offer no continue
  int score;  // the one-star score of the fixture's levels is 1000
};

class GameScreenAssets : public finishtest::FinishFixture, public ::testing::WithParamInterface<Ending> {};

TEST_P(GameScreenAssets, TheLevelsEndDecodesNothingTheSetUpDidNotLoad) {
  const Ending& ending = GetParam();
  GameData* data = GameData::getInstance();
  data->setCurrentMode(ending.mode);
  data->setUpCurrentLevelTmp(ending.stage);
  data->setCurrentLevel(ending.stage);
  data->setMaxLevel(ending.stage);
  data->setLifeCount(3);
  ASSERT_TRUE(play(ending.stage, 1, 20));
  const size_t loaded = engine::TextureCache::getInstance().size();

  screen->goals.setScore(ending.score);
  screen->goals.setMovesLeft(1);
  screen->removeStep();
  ASSERT_TRUE(screen->judgeFinish());
  if (GameBackLayer* offer = popup<GameBackLayer>()) {
    offer->onButtonClicked(offer->getButtonByTag(GameBackLayer::kGiveUp), engine::ControlEvent::TouchUpInside);
  }
  runBanner();
  engine::Director::getInstance().advance(3);  // the won popup lights its stars
  ASSERT_FALSE(popups().empty());
  EXPECT_EQ(engine::TextureCache::getInstance().size(), loaded);
}

INSTANTIATE_TEST_SUITE_P(Endings, GameScreenAssets,
                         ::testing::Values(Ending{"won", 0, 12, 2500}, Ending{"lost_at_once", 0, 3, 400},
                                           Ending{"lost_after_the_offer", 0, 12, 400},
                                           Ending{"challenge_won", 1, 12, 2500},
                                           Ending{"challenge_lost", 1, 12, 100}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
