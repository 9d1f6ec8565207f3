// The roads into and out of the challenge map from the other screens: the level map's challenge
// entry and its end-of-levels slot, and the settings popup's back button over the challenge map.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "challenge/ChallengeFixture.h"
#include "challenge/NoMoreLevelLayer.h"
#include "challenge/UpLevelLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "popups/PauseLayer.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::RefPtr;

namespace {

// Checks the moves between the level map and the challenge map by pressing buttons and then
// looking for the popup or screen that results. Progress is stored first, because the map is built
// from it, and the map is then added to the scene. Popups are sought among the map's children
// straight after the press, while a change of screen shows up only once a frame has run, so the
// popup checks come first.
class ChallengeEntry : public challengetest::ChallengeFixture {
 protected:
  LevelLayer* openLevelMap(int maxLevel, int currentLevel) {
    GameData::getInstance()->setMaxLevel(maxLevel);
    GameData::getInstance()->setCurrentLevel(currentLevel);
    RefPtr<LevelLayer> map = LevelLayer::getLayer();
    if (map) scene->addChild(map);
    // The scene holds the map from here on, so the plain pointer outlives the local reference. It
    // is null if no map was made.
    return map.get();
  }
  static void pressMapButton(LevelLayer* map, int tag) {
    engine::Node* button = map->getLayerButtons()->getChildByTag(tag);
    // A failed assertion leaves only this helper; the calling test is marked as failed but goes
    // on.
    ASSERT_NE(button, nullptr);
    map->onButtonClicked(button, engine::ControlEvent::TouchUpInside);
  }
};

struct EntryCase {
  const char* name;
  int maxLevel;
  bool opensMap;
};
// GoogleTest calls this to show a case by its name instead of its raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ChallengeEntryByLevel : public ChallengeEntry, public testing::WithParamInterface<EntryCase> {};

TEST_P(ChallengeEntryByLevel, OpensAfterLevelFiftyElseExplainsTheLock) {
  const EntryCase& c = GetParam();
  // Starts at 1 so that the check at the end can tell a reset to 0 from a status nobody touched.
  GameData::getInstance()->setUpStatus(1);
  LevelLayer* map = openLevelMap(c.maxLevel, 1);
  ASSERT_NE(map, nullptr);
  pressMapButton(map, 21);
  UpModeLockLayer* lock = childOf<UpModeLockLayer>(map);
  EXPECT_EQ(lock == nullptr, c.opensMap);
  if (lock) {
    EXPECT_EQ(lock->getLocalZOrder(), LevelLayer::kMessageDepth);
    EXPECT_EQ(lock->getContentLabel()->getString(), formatText(LocalizedText("level_up_limit"), 50));
  }
  UpLevelLayer* challenge = screenAfterFrame<UpLevelLayer>();
  EXPECT_EQ(challenge != nullptr, c.opensMap);
  // Only a real entry clears the status; being shown the lock leaves it at 1.
  EXPECT_EQ(GameData::getInstance()->getUpStatus(), c.opensMap ? 0 : 1);
}

// The cases sit on either side of the limit: with 50 as the highest open level the lock still
// shows, and 51 opens the map.
INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeEntryByLevel,
                         testing::Values(EntryCase{"AtLevelFifty", 50, false}, EntryCase{"AtLevelFiftyOne", 51, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengeEntry, SlotPastTheLastLevelPointsToTheChallengeModeOnceEveryLevelIsDone) {
  LevelLayer* map = openLevelMap(401, 401);
  ASSERT_NE(map, nullptr);
  // The child tagged 400 is the slot for 401, one past the last of the 400 levels.
  map->touchEventAction(map->getContainer()->getChildByTag(400), 1);
  NoMoreLevelLayer* noMore = childOf<NoMoreLevelLayer>(map);
  ASSERT_NE(noMore, nullptr);
  EXPECT_EQ(noMore->getLocalZOrder(), LevelLayer::kMessageDepth);
  EXPECT_EQ(noMore->getContentLabel()->getString(), LocalizedText("level_not_open_up"));
}

TEST_F(ChallengeEntry, SettingsBackOverTheChallengeMapGoesToTheLevelMap) {
  setProgress(60, 3);
  RefPtr<UpLevelLayer> challenge = UpLevelLayer::getLayer();
  ASSERT_TRUE(challenge);
  scene->addChild(challenge);
  // Calls the handler directly, so the popup is there at once and no frame has to run before it is
  // looked up.
  challenge->onButtonClicked(challenge->getLayerButtons()->getChildByTag(UpLevelLayer::kSettings),
                             engine::ControlEvent::TouchUpInside);
  PauseLayer* settings = childOf<PauseLayer>(challenge.get());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->getLocalZOrder(), UpLevelLayer::kPopupDepth);
  engine::ControlButton* back = settings->getButtonByTag(1);
  ASSERT_NE(back, nullptr);
  settings->onButtonClicked(back, engine::ControlEvent::TouchUpInside);
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
  // This call runs one more frame, so it also rules out a main screen that arrives after the level
  // map.
  EXPECT_EQ(screenAfterFrame<MainScene>(), nullptr);
}

}  // namespace
