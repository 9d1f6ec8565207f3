// The level map and the level detail popup on the real assets: pages, open and locked levels,
// swipes, the lives countdown, the challenge entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "coins/CheckinLayer.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "popups/AddHeartLayer.h"
#include "popups/LevelDetailLayer.h"
#include "progress/GameData.h"
#include "progress/WallClock.h"
#include "screens/AppDelegate.h"
#include "screens/LevelLayer.h"
#include "screens/MainScene.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Toast.h"
#include "support/GameFolderFixture.h"
#include "support/StarLook.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Seconds, the unit the countdown tests add to WallClock. Starting from a fixed value, a countdown
// moves only when a test calls WallClock::advance.
constexpr int64_t kNow = 1'800'000'000;

// Fixture for the map tests. SetUp loads the level list and pins the clock, openMap stores the
// progress and then builds the map from it, and the remaining helpers find buttons and popups or
// send touches. Popups are looked up among the direct children of the map, so a test sees one only
// while it is attached there.
class LevelMap : public testsupport::GameFolderFixture {
 protected:
  void SetUp() override {
    GameFolderFixture::SetUp();
    // No main menu is built in these tests, so the level list has to be loaded here before a map
    // or a detail popup asks for it.
    MainScene::initLevels();
    WallClock::setNow(kNow);
    // The toast record is shared by the whole process. Without clearing it, a notice from an
    // earlier test would be counted by a test that expects exactly one.
    Toast::clearRecord();
  }
  void TearDown() override {
    WallClock::clearNow();
    GameFolderFixture::TearDown();
  }
  // Progress has to be stored before getLayer, because the tests read the page, the locks and the
  // labels straight after opening. The result may be null, so callers assert it before use. On
  // success the scene holds the map as well as the returned pointer.
  RefPtr<LevelLayer> openMap(int maxLevel, int currentLevel) {
    GameData::getInstance()->setMaxLevel(maxLevel);
    GameData::getInstance()->setCurrentLevel(currentLevel);
    RefPtr<LevelLayer> map = LevelLayer::getLayer();
    if (map) scene->addChild(map);
    // The daily tasks open over the map on entry and take every touch; close them as a player would.
    if (CheckinLayer* tasks = map ? popupOn<CheckinLayer>(map.get()) : nullptr) tasks->close();
    return map;
  }
  // Buttons carry the tag level - 1, so level 13 has tag 12. A button's position is relative to
  // the container, which therefore does the conversion to world space. If the page of that level
  // is not built, the point lies far off the screen and a tap there reaches no button.
  static Vec2 centreOf(LevelLayer* map, int level) {
    engine::Node* button = map->getContainer()->getChildByTag(level - 1);
    return button ? map->getContainer()->convertToWorldSpace(button->getPosition()) : Vec2{-1000, -1000};
  }
  // Looks only at direct children, not deeper, and returns the first one of type T, or null. The
  // pointer does not own the popup.
  template <typename T>
  static T* popupOn(engine::Node* parent) {
    for (const auto& child : parent->getChildren())
      if (auto* popup = dynamic_cast<T*>(child.get())) return popup;
    return nullptr;
  }
  // A drag in three steps: down at x = 160, a move over half the distance, and release at the full
  // distance. With dx = -60 the finger goes 160, 130, 100. The half second of engine time
  // afterwards lets the page turn run before the caller checks the page or swipes again.
  void swipe(float dx) {
    dispatcher().touchBegan(0, {160, 250});
    dispatcher().touchMoved(0, {160 + dx / 2, 250});
    dispatcher().touchEnded(0, {160 + dx, 250});
    engine::Director::getInstance().advance(0.5);
  }
};

// A page holds 16 levels and tags count from 0, so level 17 has tag 16 and lies on page 16 / 16 =
// 1. Tags 0, 16, 32 and 48 are the first buttons of pages 0 to 3, and each stands for its whole
// page. Only the current page and its two neighbours may be built.
TEST_F(LevelMap, OpensOnThePageOfTheCurrentLevelWithItsNeighbours) {
  RefPtr<LevelLayer> map = openMap(17, 17);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getCurPage(), 1);
  engine::Node* container = map->getContainer();
  EXPECT_NE(container->getChildByTag(0), nullptr) << "page 0 is built";
  EXPECT_NE(container->getChildByTag(16), nullptr) << "page 1 is built";
  EXPECT_NE(container->getChildByTag(32), nullptr) << "page 2 is built";
  EXPECT_EQ(container->getChildByTag(48), nullptr) << "page 3 is not";
}

TEST_F(LevelMap, HighestOpenLevelGlowsLaterLevelsAreLockedAndIgnoreTaps) {
  RefPtr<LevelLayer> map = openMap(12, 12);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getCurPage(), 0);
  // The glow is recognised by its look: a child drawn behind the button (local z-order -1) that
  // has an action running. A still child behind the button does not count.
  auto hasLight = [&](int level) {
    engine::Node* button = map->getContainer()->getChildByTag(level - 1);
    for (const auto& child : button->getChildren())
      if (child->getLocalZOrder() == -1 && child->getNumberOfRunningActions() > 0) return true;
    return false;
  };
  EXPECT_TRUE(hasLight(12));
  EXPECT_FALSE(hasLight(11));
  // The locked level is tapped first, while no popup is open. The detail popup opened by level 12
  // would otherwise stay among the children and spoil the check for null.
  tap(centreOf(map, 13));
  EXPECT_EQ(popupOn<LevelDetailLayer>(map), nullptr) << "a locked level does nothing";
  tap(centreOf(map, 12));
  LevelDetailLayer* detail = popupOn<LevelDetailLayer>(map);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->getLevel(), 12);
  EXPECT_EQ(GameData::getInstance()->getCurrentLevel(), 12);
}

struct SwipeCase {
  const char* name;
  int startLevel;
  float dx;
  int expectedPage;
};
// GoogleTest finds this overload by the argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
inline void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

// LevelMap already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class LevelMapSwipes : public LevelMap, public testing::WithParamInterface<SwipeCase> {};

TEST_P(LevelMapSwipes, TurnOnlyPastFiftyUnits) {
  const SwipeCase& c = GetParam();
  // With 400 levels open, locks play no part and the page depends only on the start level and the
  // swipe.
  RefPtr<LevelLayer> map = openMap(400, c.startLevel);
  ASSERT_TRUE(map);
  swipe(c.dx);
  EXPECT_EQ(map->getCurPage(), c.expectedPage);
}

// The limit lies between 40 and 60 units: -40 springs back, while -60 turns one page forward and
// +60 one page back. Level 401 has tag 400 and so starts on page 400 / 16 = 25, the last one,
// where a left swipe changes nothing. Page 0 ignores a right swipe in the same way.
INSTANTIATE_TEST_SUITE_P(Screens, LevelMapSwipes,
                         testing::Values(SwipeCase{"ShortSwipeReturns", 1, -40, 0},
                                         SwipeCase{"LeftSwipeTurnsToNext", 1, -60, 1},
                                         SwipeCase{"RightSwipeTurnsBack", 20, 60, 0},
                                         SwipeCase{"LastPageStays", 401, -60, 25},
                                         SwipeCase{"FirstPageStays", 1, 60, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Six left swipes lead from page 0 to page 6. Pages left behind must be removed and the page
// indicator replaced, not added to, or both counts would grow with every turn.
TEST_F(LevelMap, ManyPageTurnsKeepThreePagesAndOneIndicator) {
  RefPtr<LevelLayer> map = openMap(400, 1);
  ASSERT_TRUE(map);
  for (int i = 0; i < 6; ++i) swipe(-80);
  EXPECT_EQ(map->getCurPage(), 6);
  int indicators = 0;
  for (const auto& child : map->getLevels()->getChildren())
    if (child->getTag() == LevelLayer::kIndicatorTag) ++indicators;
  EXPECT_EQ(indicators, 1);
  int builtPages = 0;
  for (int page = 0; page < LevelLayer::kPageCount; ++page)
    if (map->getContainer()->getChildByTag(page * LevelLayer::kPerPage)) ++builtPages;
  EXPECT_EQ(builtPages, 3);
}

// Level 401 is made the current level so that the map opens on page 25, where its button is built
// and can be tapped. The highest open level stays at 400.
TEST_F(LevelMap, LevelPastTheLastShowsANoticeToast) {
  RefPtr<LevelLayer> map = openMap(400, 401);
  ASSERT_TRUE(map);
  tap(centreOf(map, 401));
  ASSERT_EQ(Toast::record().size(), 1u);
  EXPECT_EQ(Toast::record()[0].text, LocalizedText("level_not_open"));
}

// With no lives left, only the highest open level, here 5, leads to the lives popup. Level 3 was
// passed before and still opens its detail popup.
TEST_F(LevelMap, WithoutLivesTheHighestLevelAsksForLivesAndEarlierOnesOpen) {
  GameData::getInstance()->setLifeCount(0);
  RefPtr<LevelLayer> map = openMap(5, 1);
  ASSERT_TRUE(map);
  tap(centreOf(map, 5));
  AddHeartLayer* lives = popupOn<AddHeartLayer>(map);
  ASSERT_NE(lives, nullptr);
  EXPECT_EQ(popupOn<LevelDetailLayer>(map), nullptr);
  lives->close();  // while it is open it takes every touch
  tap(centreOf(map, 3));
  EXPECT_NE(popupOn<LevelDetailLayer>(map), nullptr);
}

struct ChallengeCase {
  const char* name;
  const char* online;
  int maxLevel;
  bool shown;
};
inline void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.name; }

class LevelMapChallengeEntry : public LevelMap, public testing::WithParamInterface<ChallengeCase> {};

TEST_P(LevelMapChallengeEntry, ShowsByTheOnlineParameters) {
  // The temporary stream is closed at the end of this statement, so the file is complete when
  // reload reads it. Both steps come before openMap, since the visibility is checked right after
  // the map is built.
  std::ofstream(OnlineParams::filePath()) << GetParam().online;
  OnlineParams::reload();
  RefPtr<LevelLayer> map = openMap(GetParam().maxLevel, 1);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getLayerButtons()->getChildByTag(21)->isVisible(), GetParam().shown);
  EXPECT_EQ(map->getUpLabel()->isVisible(), GetParam().shown);
}

// The switch level itself is not enough: with "30" the entry is hidden at level 30 and shown from
// 31. A hideUpMode of "1" wins even at level 99.
INSTANTIATE_TEST_SUITE_P(
    Screens, LevelMapChallengeEntry,
    testing::Values(ChallengeCase{"AboveTheSwitchLevel", R"({"showUpModeLevel": "30"})", 31, true},
                    ChallengeCase{"AtTheSwitchLevel", R"({"showUpModeLevel": "30"})", 30, false},
                    ChallengeCase{"HiddenByTheSwitch", R"({"showUpModeLevel": "30", "hideUpMode": "1"})", 99, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two clocks are at work. WallClock decides how much time is left, and the engine's advance(1.0)
// makes the map tick and read it again. A period is 1500 seconds, shown as 25:00. After 1499
// seconds one is left, shown as 0:01 with the minutes unpadded, and one second later the fifth
// life arrives and the label changes to the full text.
TEST_F(LevelMap, LivesCountdownTicksEverySecondAndRefills) {
  GameData* data = GameData::getInstance();
  // Starting from full lives matters: the drop from 5 to 4 is what begins the period at the
  // current time.
  data->setLifeCount(5);
  data->setLifeCount(4);  // the first missing life starts its period now
  RefPtr<LevelLayer> map = openMap(3, 1);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), "25:00");
  WallClock::advance(1499);
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), "0:01");
  EXPECT_EQ(data->getLifeCount(), 4);
  WallClock::advance(1);
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(data->getLifeCount(), 5);
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), LocalizedText("heart_full"));
}

// Setting the clock back by 4500 seconds would leave 1500 + 4500 = 6000 seconds, or 100:00, if the
// old start time were kept. The countdown must instead begin one whole period from the new time,
// with no life gained or lost. After 1499 more seconds it shows 0:01, and the next second brings
// one life, from 3 to 4.
TEST_F(LevelMap, ClockSetBackKeepsTheLivesAndTheCountdownWithinOnePeriod) {
  GameData* data = GameData::getInstance();
  data->setLifeCount(5);
  data->setLifeCount(3);
  RefPtr<LevelLayer> map = openMap(3, 1);
  ASSERT_TRUE(map);
  WallClock::advance(-3 * GameData::kLifePeriodSeconds);  // the device clock is set back an hour and a quarter
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(data->getLifeCount(), 3);
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), "25:00");
  WallClock::advance(GameData::kLifePeriodSeconds - 1);
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), "0:01");
  WallClock::advance(1);
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(data->getLifeCount(), 4);
}

// --- level detail -------------------------------------------------------------------------

struct DetailCase {
  const char* name;
  int bestScoreOfThreeStar;  // percent of the three-star score: 0 none
  int litStars;
};
inline void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

class LevelDetailStars : public LevelMap, public testing::WithParamInterface<DetailCase> {};

TEST_P(LevelDetailStars, LightTheStarsOfTheBestScore) {
  GameData* data = GameData::getInstance();
  const LevelItem* item = data->getLevelItem(7);
  ASSERT_NE(item, nullptr);
  // The multiplication comes before the division so that integer arithmetic keeps the percentage:
  // 100 gives exactly the three-star score and 0 gives no score.
  data->setLevelMaxScore(7, item->getThreeStarScore() * GetParam().bestScoreOfThreeStar / 100);
  data->setCurrentLevel(7);
  RefPtr<LevelDetailLayer> detail = LevelDetailLayer::getLayer(7);
  ASSERT_TRUE(detail);
  int lit = 0;
  // A fatal failure inside the helper ends only the helper. This wrapper ends the test too, so a
  // count that was never finished is not compared.
  ASSERT_NO_FATAL_FAILURE(testsupport::countLitStars(detail->getStarLayer(), lit));
  EXPECT_EQ(lit, GetParam().litStars);
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelDetailStars,
                         testing::Values(DetailCase{"NeverFinished", 0, 0}, DetailCase{"ThreeStars", 100, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMap, DetailShowsTheGoalTitleAndTarget) {
  GameData* data = GameData::getInstance();
  // Takes the first level with pass type 3 from the real level list, so the test does not depend
  // on which number that level has. 0 means none was found, and the assertion after the loop stops
  // the test in that case.
  int fruitLevel = 0;
  for (int n = 1; n <= 400 && !fruitLevel; ++n)
    if (data->getLevelItem(n)->getPassType() == 3) fruitLevel = n;
  ASSERT_GT(fruitLevel, 0);
  RefPtr<LevelDetailLayer> detail = LevelDetailLayer::getLayer(fruitLevel);
  ASSERT_TRUE(detail);
  scene->addChild(detail);
  EXPECT_EQ(detail->getTargetTypeLabel()->getString(), LocalizedText("target_trans_complete"));
  EXPECT_EQ(detail->getScoreTargetLabel()->getString(),
            LocalizedText("target_socre") + ": " + std::to_string(data->getLevelItem(fruitLevel)->getOneStarScore()));
  // Only the number is looked for, because the words around it depend on the language.
  EXPECT_NE(detail->getTitleLabel()->getString().find(std::to_string(fruitLevel)), std::string::npos);
}

}  // namespace
