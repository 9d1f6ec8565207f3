// What the end of a level looks like, drawn headless: the finish banner at the screen centre, the won
// popup with its lit stars, the failed popup and the continue offer. Each frame is kept as a PNG in
// the test's temporary folder (named in the log) so it can be looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/Director.h"
#include "board/FinishTestSupport.h"
#include "popups/GameBackLayer.h"
#include "popups/GameFailLayer.h"
#include "popups/GameWinLayer.h"
#include "progress/GameData.h"
#include "screens/MainScene.h"

namespace {

using engine::Color4B;
using engine::Director;

class FinishLookTest : public finishtest::FinishFixture {
 protected:
  // Draws the frame, keeps it as NAME.png and returns its path.
  std::string snap(const std::string& name) {
    Director::getInstance().drawScene();
    const std::string path = testing::TempDir() + "/finish_" + name + ".png";
    EXPECT_TRUE(surface->screenshot(path)) << path;
    std::printf("[look] %s\n", path.c_str());
    return path;
  }
  static int distance(Color4B a, Color4B b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
};

TEST_F(FinishLookTest, WonLevelShowsTheBannerThenThePopupWithItsStars) {
  MainScene::initLevels();  // the popup's stars follow the catalogue's thresholds
  const LevelItem* record = GameData::getInstance()->getLevelItem(12);
  ASSERT_NE(record, nullptr);
  GameData::getInstance()->setCurrentLevel(12);
  ASSERT_TRUE(play(12, 1, 20));
  Director::getInstance().drawScene();
  const Color4B before = pixelAtDesign(160, 240);
  screen->goals.setScore(record->getThreeStarScore());
  screen->goals.setMovesLeft(0);
  ASSERT_TRUE(screen->judgeFinish());
  Director::getInstance().advance(1.2);  // the banner has come to rest at the centre
  snap("banner_win");
  EXPECT_GT(distance(pixelAtDesign(160, 240), before), 60) << "the banner covers the screen centre";
  runBanner();
  Director::getInstance().advance(1.5);  // the three stars have lit
  snap("won");
  ASSERT_NE(popup<GameWinLayer>(), nullptr);
}

TEST_F(FinishLookTest, LostLevelsShowTheFailedPopupOrTheContinueOffer) {
  GameData::getInstance()->setCurrentLevel(3);
  GameData::getInstance()->setGuideLevel(20);  // level 3's tutorial already seen
  ASSERT_TRUE(play(3, 1, 20));
  screen->goals.setMovesLeft(0);
  ASSERT_TRUE(screen->judgeFinish());
  Director::getInstance().advance(1.2);
  snap("banner_fail");
  runBanner();
  Director::getInstance().advance(0.2);
  snap("failed");
  ASSERT_NE(popup<GameFailLayer>(), nullptr);

  auto level = boardtest::makeLevel(12, 5, 5);
  level->data[LevelItem::kCollectCount] = 2;
  level->data[LevelItem::kCollectCode1] = 2;
  level->data[LevelItem::kCollectCode1 + 1] = 4;
  build(level, "random.tmx");
  ASSERT_TRUE(runUntilPlayable());
  screen->goals.setTargetsLeft({3, -1, 0, 0});
  screen->goals.setScore(400);
  screen->goals.setMovesLeft(0);
  ASSERT_TRUE(screen->judgeFinish());
  Director::getInstance().advance(0.2);
  snap("continue");
  ASSERT_NE(popup<GameBackLayer>(), nullptr);
}

}  // namespace
