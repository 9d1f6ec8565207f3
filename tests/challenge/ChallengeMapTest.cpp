// The challenge map on the real assets: its title after a result, the start rules (lives, the
// open-levels limit, the drawn level), the share of the standing, the lives tick and the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <SDL2/SDL_image.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "challenge/ChallengeFixture.h"
#include "challenge/LevelDetailUpLayer.h"
#include "challenge/UpLevelLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "engine/Sprite.h"
#include "popups/AddHeartLayer.h"
#include "progress/WallClock.h"
#include "screens/LevelLayer.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"
#include "services/Toast.h"
#include "support/StarLook.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Opens the challenge map on stored progress and checks its title, start rules, sharing, top bar
// and way back. A typical test writes the game data, opens the map through one helper, acts by a
// tap or a direct call, and then reads both the popups under the map and the game data. That data
// is shared by test and screen, so whatever the map reads while it is built must be stored before
// it opens. Animations and screen changes need the director to be advanced by hand. The draw rule
// is also tested without a map, on a seeded random source.
class ChallengeMap : public challengetest::ChallengeFixture {
 protected:
  // Stores the progress and the last result, then builds the map from them. The scene keeps the
  // map alive after the local reference ends; null means that none could be built.
  UpLevelLayer* openMap(int maxLevel, int upLevel, int upStatus = 0) {
    setProgress(maxLevel, upLevel);
    GameData::getInstance()->setUpStatus(upStatus);
    RefPtr<UpLevelLayer> map = UpLevelLayer::getLayer();
    if (map) scene->addChild(map);
    return map.get();
  }
  void tapButton(engine::Node* button) {
    ASSERT_NE(button, nullptr);
    const engine::Rect box = button->getBoundingBox();
    // A bounding box is given in the parent's space, so the centre is converted through the parent
    // and not through the button.
    tap(button->getParent()->convertToWorldSpace({box.midX(), box.midY()}));
  }
  static std::string title(int level) { return formatText(LocalizedText("up_level_title"), level); }
};

// --- title after a result ------------------------------------------------------------------

struct TitleCase {
  const char* name;
  int upLevel;
  // 0 means no change to show, 1 that the challenge level went up and 2 that it went down.
  int upStatus;
  int shownFirst;  // the level the title shows before any time passes
  bool animates;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ChallengeMapTitle : public ChallengeMap, public testing::WithParamInterface<TitleCase> {};

TEST_P(ChallengeMapTitle, ShowsTheLastChangeOnceThenTheChallengeLevel) {
  const TitleCase& c = GetParam();
  UpLevelLayer* map = openMap(60, c.upLevel, c.upStatus);
  ASSERT_NE(map, nullptr);
  engine::LabelBMFont* label = map->getTitleLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), title(c.shownFirst));
  EXPECT_EQ(label->getNumberOfRunningActions() > 0, c.animates);
  // After 0.6 seconds the text must have switched, though the animation may still be running. The
  // second 0.6 brings the total to 1.2, when the title must also be fully opaque again.
  engine::Director::getInstance().advance(0.6);
  if (c.animates) {
    EXPECT_EQ(label->getString(), title(c.upLevel)) << "switched halfway";
  }
  engine::Director::getInstance().advance(0.6);
  EXPECT_EQ(label->getString(), title(c.upLevel));
  EXPECT_EQ(label->getOpacity(), 255);
}

// The first title is worked back from the result: at level 7 a rise shows 7 - 1 = 6 and a drop
// shows 7 + 1 = 8. A rise to level 1 would give 0, so it shows 1 instead but still animates. A
// loss at level 1 changes nothing, so it comes with status 0 and no animation.
INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeMapTitle,
                         testing::Values(TitleCase{"Unchanged", 7, 0, 7, false},
                                         TitleCase{"WentUp", 7, 1, 6, true},
                                         TitleCase{"WentUpToOneStartsFromOne", 1, 1, 1, true},
                                         TitleCase{"WentDown", 7, 2, 8, true},
                                         TitleCase{"LossAtLevelOneLeavesItStill", 1, 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- start ---------------------------------------------------------------------------------

TEST_F(ChallengeMap, StartWithoutLivesAsksForLivesAndResetsTheStatus) {
  GameData* data = GameData::getInstance();
  data->setLifeCount(0);
  // Opened with status 1, so the 0 read below can only come from a reset.
  UpLevelLayer* map = openMap(60, 3, 1);
  ASSERT_NE(map, nullptr);
  tapButton(map->getStartButton());
  EXPECT_NE(childOf<AddHeartLayer>(map), nullptr);
  // The popup for lives takes the place of the level detail; the two must not appear together.
  EXPECT_EQ(childOf<LevelDetailUpLayer>(map), nullptr);
  EXPECT_EQ(data->getUpStatus(), 0);
  EXPECT_EQ(data->getUpCurrentLevelTmp(), -1) << "nothing drawn";
}

struct LimitCase {
  const char* name;
  int maxLevel;
  int upLevel;
  bool allowed;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ChallengeMapLimit : public ChallengeMap, public testing::WithParamInterface<LimitCase> {};

TEST_P(ChallengeMapLimit, ClimbsAtMostTwiceTheOpenLevels) {
  const LimitCase& c = GetParam();
  UpLevelLayer* map = openMap(c.maxLevel, c.upLevel);
  ASSERT_NE(map, nullptr);
  tapButton(map->getStartButton());
  UpModeLockLayer* lock = childOf<UpModeLockLayer>(map);
  LevelDetailUpLayer* detail = childOf<LevelDetailUpLayer>(map);
  // Exactly one of the two popups appears: the detail when the climb is allowed, the lock when it
  // is not.
  EXPECT_EQ(detail != nullptr, c.allowed);
  EXPECT_EQ(lock != nullptr, !c.allowed);
  if (lock) {
    EXPECT_EQ(lock->getLocalZOrder(), UpLevelLayer::kMessageDepth);
    EXPECT_EQ(lock->getContentLabel()->getString(), LocalizedText("up_level_up_limit"));
    // A refused start must not switch to challenge mode, which is mode 1.
    EXPECT_EQ(GameData::getInstance()->getCurrentMode(), 0);
  }
}

// The limit is twice the number of levels below the highest open one. With 51 open it is 2 * 50 =
// 100, so 100 passes and 101 does not. With 2 open it is 2, enough for challenge level 1, and with
// 1 open it is 0, so even the first challenge is locked.
INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeMapLimit,
                         testing::Values(LimitCase{"AtTwiceTheOpenLevels", 51, 100, true},
                                         LimitCase{"OneAbove", 51, 101, false},
                                         LimitCase{"FirstChallengeOnLevelTwo", 2, 1, true},
                                         LimitCase{"NothingToClimbOnLevelOne", 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengeMap, AnUnfinishedChallengeIsOfferedAgainWithoutDrawing) {
  GameData* data = GameData::getInstance();
  // A stored level from 1 to the last level counts as an unfinished challenge, so 37 must come
  // back both in the popup and in the stored value.
  data->setUpCurrentLevelTmp(37);
  UpLevelLayer* map = openMap(60, 4);
  ASSERT_NE(map, nullptr);
  map->startChallenge();
  LevelDetailUpLayer* detail = childOf<LevelDetailUpLayer>(map);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->getLevel(), 37);
  EXPECT_EQ(data->getUpCurrentLevelTmp(), 37);
  EXPECT_EQ(data->getCurrentMode(), 1);
  AnalyticsParams params;
  ASSERT_TRUE(loggedEvent("up_level_start", &params));
  // The event carries the challenge level, 4, and not the drawn level, 37.
  EXPECT_EQ(params["__ct__"], "4");
}

struct DrawCase {
  const char* name;
  int storedLevel;  // "utl" before the start
  int maxLevel;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class ChallengeMapDraw : public ChallengeMap, public testing::WithParamInterface<DrawCase> {};

TEST_P(ChallengeMapDraw, DrawsAnOpenLevelNoHigherThanTheLast) {
  const DrawCase& c = GetParam();
  GameData* data = GameData::getInstance();
  data->setUpCurrentLevelTmp(c.storedLevel);
  UpLevelLayer* map = openMap(c.maxLevel, 1);
  ASSERT_NE(map, nullptr);
  map->startChallenge();
  const int drawn = data->getUpCurrentLevelTmp();
  EXPECT_GE(drawn, 1);
  // With 30 open levels the bound is 30; with 500 it is the last level, 400, since the levels
  // above it do not exist.
  EXPECT_LE(drawn, std::min(c.maxLevel, UpLevelLayer::kLastLevel));
  LevelDetailUpLayer* detail = childOf<LevelDetailUpLayer>(map);
  ASSERT_NE(detail, nullptr);
  // The popup must offer the very level that was stored, or the player would start another one
  // than the data records.
  EXPECT_EQ(detail->getLevel(), drawn);
}

// -1, 0 and 401 all count as no stored level, so each leads to a new draw. 401 is refused although
// 500 levels are open, because it lies past the last one.
INSTANTIATE_TEST_SUITE_P(Challenge, ChallengeMapDraw,
                         testing::Values(DrawCase{"NoneDrawnYet", -1, 30}, DrawCase{"ZeroIsNone", 0, 30},
                                         DrawCase{"PastTheLastLevelIsNone", 401, 500},
                                         DrawCase{"EveryLevelOpen", -1, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChallengeDraw, StaysWithinTheOpenLevelsAndTheLastLevel) {
  // The checks for the exact highest level rest on chance: a uniform draw misses level 400 in 2000
  // tries about 0.7 percent of the time. The fixed seed makes the outcome repeatable, so a new
  // seed or fewer rounds may need another look.
  RandomSource::shared().seed(20261223);
  // The starting values lie outside the range of the draws, so the first round replaces them.
  int highest500 = 0, lowest = 1000, highest3 = 0;
  for (int i = 0; i < 2000; ++i) {
    const int wide = UpLevelLayer::drawChallengeLevel(500);
    const int narrow = UpLevelLayer::drawChallengeLevel(3);
    highest500 = std::max(highest500, wide);
    lowest = std::min({lowest, wide, narrow});
    highest3 = std::max(highest3, narrow);
  }
  EXPECT_EQ(highest500, UpLevelLayer::kLastLevel);
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest3, 3);
  EXPECT_EQ(UpLevelLayer::drawChallengeLevel(0), 1) << "no open level still gives level 1";
}

TEST(ChallengeDraw, IsUniformOverThePlayableLevelsWhenMoreAreOpen) {
  RandomSource::shared().seed(20261225);
  constexpr int kDraws = 400 * 100;
  // One slot more than there are levels, so a level is its own index and slot 0 stays unused.
  std::vector<int> counts(UpLevelLayer::kLastLevel + 1, 0);
  // Cutting a draw from 1 to 500 down to 400 would send 101 of 500 outcomes to the last level,
  // about 8080 of the 40000 draws instead of 100.
  for (int i = 0; i < kDraws; ++i) ++counts[UpLevelLayer::drawChallengeLevel(500)];
  // Each of 400 levels is drawn about 100 times; level 400 takes no share of the levels above it.
  EXPECT_LT(counts[UpLevelLayer::kLastLevel], 160);
  // Slot 0 is skipped, as its count of 0 would be the minimum. The spread around 100 is about 10,
  // so the bounds 50 and 160 lie five and six deviations away.
  EXPECT_GT(*std::min_element(counts.begin() + 1, counts.end()), 50);
  EXPECT_LT(*std::max_element(counts.begin() + 1, counts.end()), 160);
}

TEST_F(ChallengeMap, TheDetailPopupGivesWayToTheGameScreenAtTheNextFrame) {
  GameData* data = GameData::getInstance();
  // The drawn level 5 and the normal level 2 differ, so a mix-up of the two would show in the
  // checks below.
  data->setUpCurrentLevelTmp(5);
  data->setCurrentLevel(2);
  UpLevelLayer* map = openMap(60, 3);
  ASSERT_NE(map, nullptr);
  tapButton(map->getStartButton());
  LevelDetailUpLayer* detail = childOf<LevelDetailUpLayer>(map);
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->hasStarted()) << "no button press needed";
  EXPECT_EQ(detail->getTitleLabel()->getString(), "");
  const LevelItem* item = data->getLevelItem(5);
  ASSERT_NE(item, nullptr);
  // The target is the one-star score of the drawn level.
  EXPECT_EQ(detail->getScoreTargetLabel()->getString(),
            LocalizedText("target_socre") + ": " + std::to_string(item->getOneStarScore()));
  // The frame replaces the screen, so the map and its popup must not be used after this line.
  GameScene* game = screenAfterFrame<GameScene>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(data->getCurrentMode(), 1);
  EXPECT_EQ(data->getCurrentLevel(), 2) << "the normal-mode level is left alone";
}

TEST_F(ChallengeMap, DetailStarsAreThoseOfTheDrawnLevelUnderTheChallengeLevel) {
  GameData* data = GameData::getInstance();
  const LevelItem* drawn = data->getLevelItem(7);
  ASSERT_NE(drawn, nullptr);
  // Reaching the three-star score exactly is enough for all three stars.
  data->setLevelMaxScore(7, drawn->getThreeStarScore());
  data->setCurrentLevel(3);  // the normal-mode level has no stars; they must not be the ones shown
  data->setUpCurrentLevelTmp(7);
  data->setUpLevel(9);
  RefPtr<LevelDetailUpLayer> detail = LevelDetailUpLayer::getLayer(7);
  ASSERT_TRUE(detail);
  int lit = 0;
  // The helper asserts on its own, which would end only the helper; this wrapper ends the test as
  // well, so a count that was never finished is not compared.
  ASSERT_NO_FATAL_FAILURE(testsupport::countLitStars(detail->getStarLayer(), lit));
  EXPECT_EQ(lit, 3);
  // The label names the challenge level, 9, while the stars belong to level 7.
  EXPECT_EQ(detail->getLevelLabel()->getString(), formatText(LocalizedText("up_win_level"), 9));
}

// --- share, top bar, back --------------------------------------------------------------------

TEST_F(ChallengeMap, ShareButtonShowsAboveChallengeLevelTen) {
  for (const auto& [upLevel, shown] : {std::pair{10, false}, std::pair{11, true}}) {
    UpLevelLayer* map = openMap(60, upLevel);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getShareButton()->isVisible(), shown) << "challenge level " << upLevel;
    EXPECT_EQ(map->getShareButton()->getTitleForState(engine::ControlState::Normal),
              LocalizedText("up_level_share"));
    EXPECT_EQ(map->getStartButton()->getTitleForState(engine::ControlState::Normal),
              LocalizedText("up_level_start"));
    // Taken away so that the next round starts without the previous map in the scene.
    map->removeFromParent(true);
  }
}

TEST_F(ChallengeMap, ShareSavesAScreenshotAndSendsTheStanding) {
  UpLevelLayer* map = openMap(60, 12);
  ASSERT_NE(map, nullptr);
  engine::Director::getInstance().advance(engine::Director::kFrameInterval);  // draw once, as a player would see it
  // Drops whatever opening the map has sent, so the count of one below covers the share alone.
  hostMessages().clear();
  tapButton(map->getShareButton());
  const std::string path = UpLevelLayer::shareImagePath();
  EXPECT_EQ(std::filesystem::path(path).filename(), "image-1.jpg");
  // Compares the folders themselves and not their spelling, so a link or a relative path does not
  // matter. Both must exist.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(path).parent_path(), dataDir)) << "under the writable path";
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  SDL_Surface* image = IMG_Load(path.c_str());
  ASSERT_NE(image, nullptr) << IMG_GetError();
  EXPECT_EQ(image->w, 640);
  EXPECT_EQ(image->h, 960);
  // The caller owns a surface returned by IMG_Load and has to free it.
  SDL_FreeSurface(image);

  const std::vector<HostMessage> sent = hostMessages().messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "startShare");
  ASSERT_TRUE(sent[0].params);
  // Copied because the message is const, while reading with [] may insert a missing key.
  HostParams params = *sent[0].params;
  EXPECT_EQ(params["to_be_called"], "onShared");
  EXPECT_EQ(params["content"], formatText(LocalizedText("share_up_content"), 12));
  EXPECT_EQ(params["imagePath"], path);
  EXPECT_TRUE(loggedEvent("up_level_share"));
  // 50 is the balance of a fresh player, so an unchanged value means nothing was paid out.
  EXPECT_EQ(GameData::getInstance()->getCoinsCount(), 50) << "no reward for this share";
}

TEST_F(ChallengeMap, TopBarShowsCoinsStarsVersionAndTheLivesCountdown) {
  GameData* data = GameData::getInstance();
  data->setCoinsCount(123);
  const LevelItem* item = data->getLevelItem(4);
  ASSERT_NE(item, nullptr);
  data->setLevelMaxScore(4, item->getThreeStarScore());
  // Goes to 5 first and then down to 3, so the second call is a loss of lives whatever the count
  // was before.
  data->setLifeCount(5);
  data->setLifeCount(3);
  UpLevelLayer* map = openMap(60, 2);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getCoinsLabel()->getString(), "123");
  EXPECT_EQ(map->getStarTotal(), 3);
  EXPECT_EQ(map->getStarsLabel()->getString(), "3");
  EXPECT_EQ(map->getVersionLabel()->getString(), formatText(LocalizedText("app_version"), std::string("1.14.3")));
  EXPECT_FALSE(map->getNewIcon()->isVisible());
  // A full wait for one life is 25 * 60 = 1500 seconds, the amount the wall clock is moved by
  // next.
  EXPECT_EQ(map->getLeftTimeLabel()->getString(), "25:00");
  WallClock::advance(1500);
  // The wall clock alone does not run the map. This second on the director lets its tick see the
  // elapsed time and turn 3 lives into 4.
  engine::Director::getInstance().advance(1.0);
  EXPECT_EQ(data->getLifeCount(), 4);
}

TEST_F(ChallengeMap, CoinAndLifeButtonsLogTheirEventsAndOpenTheirPopups) {
  GameData* data = GameData::getInstance();
  data->setLifeCount(5);
  data->setLifeCount(2);
  UpLevelLayer* map = openMap(60, 2);
  ASSERT_NE(map, nullptr);
  tapButton(map->getLayerButtons()->getChildByTag(UpLevelLayer::kLives));
  AnalyticsParams params;
  ASSERT_TRUE(loggedEvent("level_click_add_life_up", &params));
  EXPECT_EQ(params["__ct__"], "2");
  AddHeartLayer* lives = childOf<AddHeartLayer>(map);
  ASSERT_NE(lives, nullptr);
  EXPECT_EQ(lives->getLocalZOrder(), UpLevelLayer::kPopupDepth);
  // Closed first, so that the next tap meets the map and not a popup lying over it.
  lives->close();
  tapButton(map->getLayerButtons()->getChildByTag(UpLevelLayer::kCoinPlus));
  // The same map is reused; loggedEvent empties it before filling it, so nothing is left from the
  // event for lives.
  ASSERT_TRUE(loggedEvent("level_click_add_coins_up", &params));
  EXPECT_EQ(params["__ct__"], "50");
}

TEST_F(ChallengeMap, ToastIsDrawnOnTheMapItself) {
  UpLevelLayer* map = openMap(60, 2);
  ASSERT_NE(map, nullptr);
  map->showToast("hello", 1);
  ASSERT_EQ(Toast::record().size(), 1u);
  EXPECT_EQ(Toast::record()[0].text, "hello");
  // The record would also hold a toast shown elsewhere, so the map's own children are searched for
  // one at depth 1000.
  bool onMap = false;
  for (const auto& child : map->getChildren()) onMap = onMap || child->getLocalZOrder() == 1000;
  EXPECT_TRUE(onMap);
}

TEST_F(ChallengeMap, BackKeyReturnsToTheLevelMap) {
  UpLevelLayer* map = openMap(60, 2);
  ASSERT_NE(map, nullptr);
  // The key only asks for the change of screen; the level map is there after the next frame.
  dispatcher().backKeyPressed();
  EXPECT_NE(screenAfterFrame<LevelLayer>(), nullptr);
}

}  // namespace
