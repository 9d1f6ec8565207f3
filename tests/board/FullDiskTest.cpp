// A level played on a full disk: the session keeps its progress (the next level opens, a booster's
// cost is taken as it is granted) and writes all of it once the disk has room, at the latest when
// the app goes to the background.
#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/SettingsStore.h"
#include "support/FilesTestSupport.h"
#include "board/FinishTestSupport.h"
#include "progress/GameData.h"

namespace {

class FullDiskTest : public finishtest::FinishFixture {
 protected:
  void SetUp() override {
    FinishFixture::SetUp();
    data = GameData::getInstance();
    data->setCurrentMode(0);
    data->setLifeCount(3);
    data->setCoinsCount(100);
    data->setMaxLevel(12);
    data->setCurrentLevel(12);
  }
  GameData* data = nullptr;
};

TEST_F(FullDiskTest, WonLevelAndBoughtBoosterStayInTheSessionAndAreWrittenWhenTheAppGoesToTheBackground) {
  ASSERT_TRUE(play(12, 1, 20));
  const std::string file = engine::SettingsStore::getInstance().path();
  const int price = screen->propPrice(GameScene::kTagHammer);
  {
    files_test::ScopedFullDisk full(file);
    ASSERT_TRUE(full.applied());
    files_test::ErrorLog errors;
    screen->onBoosterButton(GameScene::kTagHammer);
    EXPECT_EQ(screen->boosters.m_propType, GameScene::kPropHammer) << "the booster is granted";
    EXPECT_EQ(data->getCoinsCount(), 100 - price) << "and its cost taken, in the same state";

    screen->goals.setScore(2500);
    screen->goals.setRemovedCount(350);
    screen->goals.setMovesLeft(1);
    screen->removeStep();
    ASSERT_TRUE(screen->judgeFinish());
    runBanner();
    EXPECT_EQ(data->getMaxLevel(), 13) << "the won level opens the next one";
    EXPECT_EQ(data->getLevelMaxScore(12), 2500);
    EXPECT_EQ(data->getCoinsCount(), 100 - price + 3);
    EXPECT_FALSE(errors.lines().empty()) << "the refused writes are logged";

    engine::SettingsStore onDisk;  // a kill now loses the level's progress, but nothing is half-written
    ASSERT_TRUE(onDisk.open(file));
    EXPECT_EQ(onDisk.getIntegerForKey("ml", 1), 12);
    EXPECT_EQ(onDisk.getIntegerForKey("coins", 50), 100);
  }
  ASSERT_TRUE(engine::SettingsStore::getInstance().hasUnsavedChanges());
  engine::Application::getInstance().enterBackground();
  engine::Application::getInstance().enterForeground();
  EXPECT_FALSE(engine::SettingsStore::getInstance().hasUnsavedChanges());
  engine::SettingsStore onDisk;
  ASSERT_TRUE(onDisk.open(file));
  EXPECT_EQ(onDisk.getIntegerForKey("ml", 1), 13);
  EXPECT_EQ(onDisk.getIntegerForKey("score12"), 2500);
  EXPECT_EQ(onDisk.getIntegerForKey("coins", 50), 100 - price + 3);
}

}  // namespace
