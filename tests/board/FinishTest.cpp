// The end of a level on a real game screen: moves and the clock, the finish test and its one
// decision, the banner, the result written to the progress store, coins, lives, the challenge
// ladder, the continue offer and the reports, in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board/GuideLayer.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "board/FinishTestSupport.h"
#include "challenge/GameFailUpLayer.h"
#include "challenge/GameWinUpLayer.h"
#include "popups/GameBackLayer.h"
#include "popups/GameFailLayer.h"
#include "popups/GameWinLayer.h"
#include "engine/SettingsStore.h"
#include "progress/GameData.h"
#include "progress/WallClock.h"
#include "services/Analytics.h"
#include "services/OnlineParams.h"
#include "services/RecordingTransport.h"

namespace {

using engine::Director;
using Strings = std::vector<std::string>;

// The wall clock stands still while it lives, so lives regenerate by the seconds a test sets.
struct FixedClock {
  FixedClock() { WallClock::setNow(1'800'000'000); }
  // Runs also when an ASSERT leaves the test early, so a stopped clock does not leak into the next
  // test.
  ~FixedClock() { WallClock::clearNow(); }
};

class FinishTest : public finishtest::FinishFixture {
 protected:
  // The fixture goes first, then fixed starting values, so that tests can check plain counts: 3
  // lives become 2 when a start life is spent, and 0 coins become exactly what the win earns.
  void SetUp() override {
    FinishFixture::SetUp();
    data = GameData::getInstance();
    data->setCurrentMode(0);
    data->setLifeCount(3);
    data->setCoinsCount(0);
  }
  // Spends the last move and judges: the finish test as the end of turn runs it.
  bool endOnLastMove() {
    // Setting 1 and taking it reaches 0 through removeStep, so its counters and label change as in
    // play. In a time level removeStep takes no moves, and the 1 would stay.
    screen->goals.setMovesLeft(1);
    screen->removeStep();
    return screen->judgeFinish();
  }
  GameData* data = nullptr;
};

TEST_F(FinishTest, RemoveStepCountsDownToZeroAndWarnsOnceFromFiveLeft) {
  ASSERT_TRUE(play(12, 1, 7));
  // From 7 moves the first call leaves 6 and the second 5, where the warning appears. The eight
  // calls further down take the remaining five and then find none, so ten calls add up to seven
  // used moves.
  screen->removeStep();
  EXPECT_EQ(screen->goals.leftStep, 6);
  EXPECT_EQ(screen->display.lbLeftStep->getChildByTag(1), nullptr) << "six moves left is no warning yet";
  screen->removeStep();
  ASSERT_NE(screen->display.lbLeftStep->getChildByTag(1), nullptr) << "five left lights the warning";
  for (int i = 0; i < 8; ++i) screen->removeStep();
  EXPECT_EQ(screen->goals.leftStep, 0) << "never below 0";
  EXPECT_EQ(screen->goals.stepsUsed, 7);
  EXPECT_EQ(screen->display.lbLeftStep->getChildrenCount(), 1u) << "the warning is added once";
  EXPECT_EQ(dynamic_cast<engine::Label*>(screen->display.lbLeftStep)->getString(), "0");
}

TEST_F(FinishTest, TakingAMoveHidesTheTutorial) {
  ASSERT_TRUE(play(2, 1, 20));  // level 2's tutorial is not yet seen
  ASSERT_NE(screen->display.guideLayer, nullptr);
  ASSERT_TRUE(screen->display.guideLayer->isVisible());
  screen->removeStep();
  EXPECT_FALSE(screen->display.guideLayer->isVisible());
  EXPECT_EQ(screen->goals.leftStep, 19);
}

TEST_F(FinishTest, TimeLevelCountsNoMovesAndWarnsInTheLastTenSeconds) {
  ASSERT_TRUE(play(12, 4, 20));
  screen->removeStep();
  EXPECT_EQ(screen->goals.leftStep, 20);
  EXPECT_EQ(screen->goals.stepsUsed, 0);
  EXPECT_EQ(screen->display.lbLeftStep->getChildByTag(1), nullptr);
  // The call that added no warning before adds it once 10 seconds are left, so a time level's
  // warning follows the clock and not the moves.
  screen->goals.setSecondsLeft(10);
  screen->removeStep();
  EXPECT_NE(screen->display.lbLeftStep->getChildByTag(1), nullptr);
}

TEST_F(FinishTest, CoinsForAWinFollowPiecesRemovedCappedByColours) {
  // The cases fit one coin for each full hundred pieces, at least 1, and at most 4 with six
  // colours or 3 with five. So 350 pieces give 3, 900 are cut to 4 or 3, and 50 or even 0 still
  // give 1.
  struct Case { int removed, colours, coins; };
  for (const Case& c : {Case{350, 6, 3}, Case{900, 6, 4}, Case{50, 6, 1}, Case{900, 5, 3}, Case{0, 3, 1}, Case{250, 7, 2}})
    EXPECT_EQ(GameScene::coinsForWin(c.removed, c.colours), c.coins) << c.removed << " pieces, " << c.colours << " colours";
}

TEST_F(FinishTest, InterstitialEveryNthFinishAboveLevelFiveOnly) {
  struct Case { const char* freq; int maxLevel, playCount; bool due; };
  // Due when count + 1 is a multiple of the frequency and the highest level is above 5: with 3,
  // counts 2 and 5 are due, 0 and 3 are not. Text that is not wholly a positive int means no
  // interstitial. "3x" must not be read as 3, 0 would divide by zero, and -3 would pass a plain
  // remainder test, since 3 % -3 is 0.
  const Case cases[] = {{"3", 6, 2, true},   {"3", 6, 5, true},  {"3", 6, 0, false}, {"3", 6, 3, false},
                        {"3", 5, 2, false},  {"1", 6, 0, true},  {"", 9, 2, false},  {"0", 9, 0, false},
                        {"-3", 9, 2, false}, {"abc", 9, 2, false}, {"3x", 9, 2, false}, {"99999999999", 9, 2, false}};
  for (const Case& c : cases)
    EXPECT_EQ(GameScene::interstitialDue(c.freq, c.maxLevel, c.playCount), c.due)
        << "freq '" << c.freq << "', max level " << c.maxLevel << ", count " << c.playCount;
}

TEST_F(FinishTest, NoDecisionWhileMovesOrTimeAreLeft) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(5000);
  EXPECT_FALSE(screen->judgeFinish());
  EXPECT_FALSE(screen->outcome.finished);
  ASSERT_TRUE(play(12, 4, 0));
  EXPECT_FALSE(screen->judgeFinish()) << "a time level ends by its clock, not its moves";
  EXPECT_TRUE(reports().empty());
}

TEST_F(FinishTest, GoalOfEveryTypeDecidesTheResult) {
  struct Case {
    const char* name;
    int passType;
    int score;
    std::function<void(GameScene&)> progress;
    bool won;
  };
  // A win needs the one-star score of 1000 besides the goal: 999 loses where 1000 wins, and
  // cleared ice with 500 points loses. Counters at or below zero are done. The 9 in the fourth
  // place of {0, -2, 0, 9} does not hold the win back, while the 1 in the third place of {0, 0, 1,
  // 0} loses.
  const std::vector<Case> cases = {
      {"score reached", 1, 1000, [](GameScene&) {}, true},
      {"score short", 1, 999, [](GameScene&) {}, false},
      {"ice cleared", 2, 1500, [](GameScene& s) { s.goals.setIceLeft(0); }, true},
      {"ice left", 2, 1500, [](GameScene& s) { s.goals.setIceLeft(1); }, false},
      {"ice cleared without a star", 2, 500, [](GameScene& s) { s.goals.setIceLeft(0); }, false},
      {"fruit down", 3, 1500,
       [](GameScene& s) {
         s.goals.setFruitLeft({0, -1});
       },
       true},
      {"one fruit left", 3, 1500,
       [](GameScene& s) {
         s.goals.setFruitLeft({0, 1});
       },
       false},
      {"collected, one over", 5, 1500,
       [](GameScene& s) {
         s.goals.setTargetsLeft({0, -2, 0, 9});
       },
       true},
      {"third target open", 5, 1500,
       [](GameScene& s) {
         s.goals.setTargetsLeft({0, 0, 1, 0});
       },
       false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(play(3, c.passType, 20));
    screen->goals.setScore(c.score);
    c.progress(*screen);
    EXPECT_TRUE(endOnLastMove()) << c.name;
    EXPECT_TRUE(screen->outcome.finished && screen->outcome.isFinish) << c.name;
    EXPECT_EQ(screen->outcome.levelWon, c.won) << c.name;
    EXPECT_EQ(eventParams("game_finish_score_3").at("success"), c.won ? "true" : "false") << c.name;
  }
}

TEST_F(FinishTest, WinOnTheHighestLevelWritesProgressGivesTheTakenLifeBackAndOpensTheWonPopup) {
  data->setMaxLevel(12);
  data->setCurrentLevel(12);
  data->setLevelMaxScore(12, 1200);
  ASSERT_TRUE(play(12, 1, 20));
  screen->spendStartLife();
  EXPECT_EQ(data->getLifeCount(), 2);
  // Cleared after the life is spent, so the list compared below starts with the ending's own
  // reports.
  clearReports();
  screen->goals.setScore(2500);
  screen->goals.setRemovedCount(350);
  screen->goals.setMovesMade(19);
  screen->goals.setBoostersUsed(1);
  ASSERT_TRUE(endOnLastMove());
  // 3 lives, less the one spent at the start, plus the one the win gives back. Winning stage 12
  // while it is the highest opens 13, and 2500 replaces the stored best of 1200.
  EXPECT_EQ(data->getLifeCount(), 3);
  EXPECT_EQ(data->getMaxLevel(), 13);
  EXPECT_EQ(data->getLevelMaxScore(12), 2500);
  const AnalyticsParams score = eventParams("game_finish_score_12");
  EXPECT_EQ(score, (AnalyticsParams{{"__ct__", "2500"}, {"success", "true"}, {"step", "20"}, {"prop", "1"}, {"star", "2"}}));
  ASSERT_NE(finishBanner(), nullptr);
  EXPECT_TRUE(popups().empty()) << "the popup waits for the banner";

  runBanner();
  EXPECT_EQ(finishBanner(), nullptr);
  GameWinLayer* won = popup<GameWinLayer>();
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->getLocalZOrder(), GameScene::kPopupDepth);
  EXPECT_EQ(won->getCoinsEarned(), 3);
  EXPECT_EQ(data->getCoinsCount(), 3);
  const Strings expected = {"logEvent game_finish_score_12", "setAccount", "setLevel", "onReward 3 过关奖励",
                            "onCompleted level12", "onCompleted mission12"};
  Strings got = reports();
  // Compares the first six reports and ignores later ones. The min keeps a shorter list short,
  // where a plain resize would pad it with empty strings. The first three are sent with the
  // decision; the coins and completions wait for the banner.
  got.resize(std::min(got.size(), expected.size()));
  EXPECT_EQ(got, expected);
}

// Each frame of a level's end waits for the disk once at most: the decision's frame stores the
// result (lives, the ladder, the best score) in one commit, the banner's end the coins or the
// challenge's loss in one more.
TEST_F(FinishTest, EachFrameOfALevelsEndStoresItsBookkeepingInOneCommit) {
  struct Case {
    const char* name;
    int mode;
    int upLevel;
    int stage;
    int score;
    uint64_t decisionCommits;
    uint64_t bannerCommits;
  };
  // A loss stores nothing with the decision. After the banner a lost challenge stores its step
  // down the ladder, and a lost normal level still nothing. Both losses use stage 3, where no
  // continue offer comes between decision and banner.
  const Case cases[] = {
      {"won, a new level opened", 0, 1, 12, 2500, 1, 1},
      {"won a challenge", 1, 4, 12, 1500, 1, 1},
      {"lost an early level", 0, 1, 3, 100, 0, 0},
      {"lost a challenge, one rung down", 1, 4, 3, 100, 0, 1},
  };
  engine::SettingsStore& store = engine::SettingsStore::getInstance();
  const FixedClock clock;
  Analytics::GameAnalytics::getDeviceId();  // made at start-up, as the game's start does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->setCurrentMode(c.mode);
    data->setUpLevel(c.upLevel);
    data->setUpCurrentLevelTmp(c.stage);
    data->setMaxLevel(c.stage);
    data->setLifeCount(3);
    // The shortage began one life period and ten seconds ago, so one life is due to regenerate.
    // The clock stands still, so no further one comes due between the commit counts.
    data->setLifeShortageTime(static_cast<int>(WallClock::now()) - GameData::kLifePeriodSeconds - 10);
    ASSERT_TRUE(play(c.stage, 1, 20));
    screen->spendStartLife();
    screen->goals.setScore(c.score);
    screen->goals.setRemovedCount(350);
    const uint64_t beforeDecision = store.commitCount();
    ASSERT_TRUE(endOnLastMove());
    EXPECT_EQ(store.commitCount() - beforeDecision, c.decisionCommits);
    const uint64_t beforeBanner = store.commitCount();
    runBanner();
    EXPECT_EQ(store.commitCount() - beforeBanner, c.bannerCommits);
  }
  // What the last ending stored is on disk, as another process would read it.
  engine::SettingsStore onDisk;
  ASSERT_TRUE(onDisk.open(store.path()));
  EXPECT_EQ(onDisk.getIntegerForKey("upl"), 3);
  EXPECT_EQ(onDisk.getIntegerForKey("upstatus"), 2);
}

TEST_F(FinishTest, TheWinsResultIsStoredTogetherWithTheLivesItCredits) {
  const FixedClock clock;
  data->setMaxLevel(12);
  data->setLevelMaxScore(12, 1200);
  data->setLifeShortageTime(static_cast<int>(WallClock::now()) - GameData::kLifePeriodSeconds - 10);
  ASSERT_TRUE(play(12, 1, 20));
  screen->spendStartLife();
  screen->goals.setScore(2500);
  ASSERT_TRUE(endOnLastMove());
  engine::SettingsStore onDisk;
  ASSERT_TRUE(onDisk.open(engine::SettingsStore::getInstance().path()));
  // 3 lives, less the start life, plus the one given back, plus the one regenerated make 4. One
  // full period is used up and its ten extra seconds carry over, so the stored time lies ten
  // seconds back.
  EXPECT_EQ(onDisk.getIntegerForKey("life"), 4) << "the life given back and the one regenerated";
  EXPECT_EQ(onDisk.getIntegerForKey("lst"), static_cast<int>(WallClock::now()) - 10);
  EXPECT_EQ(onDisk.getIntegerForKey("ml"), 13);
  EXPECT_EQ(onDisk.getIntegerForKey("score12"), 2500);
}

TEST_F(FinishTest, WinGivesNoLifeBackWhenTheFirstSwapTookNone) {
  data->setMaxLevel(12);
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // reload reads it.
  std::ofstream(OnlineParams::filePath()) << R"({"noLife": "1"})";
  OnlineParams::reload();
  ASSERT_TRUE(play(12, 1, 20));
  screen->spendStartLife();
  // Records whether there is a life to give back; a win that ignored it would end with 4 lives
  // instead of 3.
  EXPECT_FALSE(screen->outcome.lifeTaken);
  screen->goals.setScore(1500);
  ASSERT_TRUE(endOnLastMove());
  EXPECT_TRUE(screen->outcome.levelWon);
  EXPECT_EQ(data->getLifeCount(), 3) << "no life was taken, none is given";
}

TEST_F(FinishTest, LostEarlyLevelFailsAtOnceWithItsReportsInOrder) {
  data->setCurrentLevel(3);
  ASSERT_TRUE(play(3, 1, 20));
  screen->goals.setScore(400);
  ASSERT_TRUE(endOnLastMove());
  EXPECT_EQ(popup<GameBackLayer>(), nullptr) << "levels 1 to 4 offer no continue";
  ASSERT_NE(finishBanner(), nullptr);
  runBanner();
  GameFailLayer* failed = popup<GameFailLayer>();
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->getLocalZOrder(), GameScene::kPopupDepth);
  // The exact list, unlike the win's shortened one: nothing else may be sent. The mission is
  // reported before the level here, the other way round from a win.
  EXPECT_EQ(reports(), (Strings{"logEvent game_finish_score_3", "logEvent game_finish_fail", "onFailed mission3 fail",
                                "onFailed level3 fail"}));
  EXPECT_EQ(eventParams("game_finish_fail"), (AnalyticsParams{{"level", "3"}}));
}

TEST_F(FinishTest, LostLaterLevelOffersToContinueAndTheOfferDecidesTheEnd) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(400);
  ASSERT_TRUE(endOnLastMove());
  GameBackLayer* offer = popup<GameBackLayer>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getOpenReason(), GameBackLayer::kOutOfMoves);
  EXPECT_EQ(offer->getLocalZOrder(), GameScene::kPopupDepth) << "drawn over the booster bar and the score popups";
  // The loss is decided but not yet announced: banner and failed popup wait for the player's
  // answer to the offer.
  EXPECT_EQ(finishBanner(), nullptr);
  EXPECT_TRUE(screen->outcome.finished);

  // The screen's back and settings do nothing while the level is decided.
  screen->onBack();
  EXPECT_EQ(popups().size(), 1u);

  offer->onButtonClicked(offer->getButtonByTag(GameBackLayer::kGiveUp), engine::ControlEvent::TouchUpInside);
  EXPECT_EQ(popup<GameBackLayer>(), nullptr);
  ASSERT_NE(finishBanner(), nullptr);
  runBanner();
  EXPECT_NE(popup<GameFailLayer>(), nullptr);
  EXPECT_EQ(eventParams("add_five_step"), (AnalyticsParams{{"type", "cancel"}}));
}

TEST_F(FinishTest, TheBackKeyOnTheContinueOfferLeavesAsItsCloseButtonDoes) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(400);
  ASSERT_TRUE(endOnLastMove());
  ASSERT_NE(popup<GameBackLayer>(), nullptr);
  // Sent through the dispatcher and not to the popup directly, so this also shows that the offer
  // is what receives the key.
  engine::TouchDispatcher::getInstance().backKeyPressed();
  EXPECT_EQ(popup<GameBackLayer>(), nullptr);
  EXPECT_TRUE(engine::Director::getInstance().isSceneChangePending()) << "to the level map, the level lost";
}

TEST_F(FinishTest, EveryEndingIsDecidedOnce) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(1500);
  ASSERT_TRUE(endOnLastMove());
  ASSERT_TRUE(screen->outcome.levelWon);
  // This call fails a level whatever its goals say, so it has to respect an earlier decision;
  // otherwise a late time bomb would turn the win into a loss.
  screen->failLevelAtOnce();  // a time bomb or the fifth failed search after the win
  EXPECT_TRUE(screen->outcome.levelWon);
  EXPECT_EQ(screen->display.topLayer->getChildrenCount(), 1u) << "one banner, the win's";
  EXPECT_TRUE(screen->judgeFinish());
  EXPECT_EQ(reports(), (Strings{"logEvent game_finish_score_12", "setAccount", "setLevel"}))
      << "a second test of a decided level reports nothing";

  ASSERT_TRUE(play(12, 1, 20));
  // Fails with all 20 moves left and brings no continue offer, although stage 12 has one when the
  // moves run out: the failed popup follows the banner directly.
  screen->failLevelAtOnce();
  EXPECT_TRUE(screen->outcome.finished && screen->outcome.isFinish && !screen->outcome.levelWon);
  screen->failLevelAtOnce();
  EXPECT_EQ(screen->display.topLayer->getChildrenCount(), 1u) << "one failure banner";
  runBanner();
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_NE(popup<GameFailLayer>(), nullptr);
}

TEST_F(FinishTest, TimeLevelRunningOutOnAStillBoardEndsTheLevelAndStopsTheClock) {
  ASSERT_TRUE(play(12, 4, 20));
  ASSERT_TRUE(screen->isScheduled("onUpdate"));
  screen->goals.setScore(1500);
  screen->goals.setSecondsLeft(2);
  // Two one-second ticks take the clock from 2 to 0. No move is in play, so the end of turn runs
  // at once, and 1500 points win the level.
  Director::getInstance().advance(2.05);
  EXPECT_EQ(screen->goals.lefttime, 0);
  EXPECT_TRUE(screen->outcome.clockRanOut);
  EXPECT_FALSE(screen->isScheduled("onUpdate"));
  EXPECT_TRUE(screen->outcome.finished) << "the end of turn ran when the time was up";
  EXPECT_TRUE(screen->outcome.levelWon);
  EXPECT_EQ(dynamic_cast<engine::Label*>(screen->display.lbLeftStep)->getString(), "00:00");
}

TEST_F(FinishTest, TimeUpDuringAMoveIsRememberedAndTheMoveEndsTheLevel) {
  ASSERT_TRUE(play(12, 4, 20));
  screen->goals.setScore(200);
  screen->goals.setSecondsLeft(1);
  // The held lock stands for a move still being resolved. Time running out then sets clockRanOut
  // but decides nothing; the end of turn called below does. With 200 points that is a loss, hence
  // the continue offer.
  screen->turn.setMoveLock(true);
  Director::getInstance().advance(1.05);
  EXPECT_TRUE(screen->outcome.clockRanOut);
  EXPECT_FALSE(screen->outcome.finished) << "the move in play settles first";
  Director::getInstance().advance(3);
  EXPECT_EQ(screen->goals.lefttime, 0) << "the clock stays at zero";
  screen->onHintHide(nullptr);  // the move settles
  EXPECT_TRUE(screen->outcome.finished);
  EXPECT_NE(popup<GameBackLayer>(), nullptr);
}

TEST_F(FinishTest, BackDuringTheLevelOpensTheQuitPopupAboveTheBoosterBar) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->turn.setLevelStarted(true);
  screen->onBack();
  GameBackLayer* quit = popup<GameBackLayer>();
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->getOpenReason(), GameBackLayer::kBackPressed);
  ASSERT_NE(screen->display.layerBottom, nullptr);
  EXPECT_EQ(quit->getLocalZOrder(), GameScene::kPopupDepth);
  EXPECT_GT(quit->getLocalZOrder(), screen->display.layerBottom->getLocalZOrder());
}

TEST_F(FinishTest, ExtraMovesOrTimeReopenTheLevel) {
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(100);
  ASSERT_TRUE(endOnLastMove());
  // The moves go from 0 to 5 and both end flags are cleared, so the level can be judged again once
  // these are spent, and the back key is accepted again.
  screen->addStep(5);
  EXPECT_FALSE(screen->outcome.finished || screen->outcome.isFinish);
  EXPECT_EQ(screen->goals.leftStep, 5);
  EXPECT_EQ(screen->goals.extraCount, 1);
  EXPECT_TRUE(screen->acceptsBack());

  ASSERT_TRUE(play(12, 4, 20));
  screen->goals.setSecondsLeft(1);
  Director::getInstance().advance(1.05);
  ASSERT_TRUE(screen->outcome.finished);
  screen->addStep(5);
  // The clock was unscheduled at zero, so adding time has to schedule it again; the last check
  // sees one tick, from 10 to 9.
  EXPECT_EQ(screen->goals.lefttime, 10) << "ten seconds, whatever the moves asked";
  EXPECT_FALSE(screen->outcome.clockRanOut);
  EXPECT_TRUE(screen->isScheduled("onUpdate"));
  Director::getInstance().advance(1.05);
  EXPECT_EQ(screen->goals.lefttime, 9);
}

TEST_F(FinishTest, LevelStateMirrorsTheScreenAndRefreshesOnEachCall) {
  auto level = boardtest::makeLevel(33, 5, 5);
  level->data[LevelItem::kCollectCount] = 2;
  level->data[LevelItem::kCollectCode1] = 77;
  level->data[LevelItem::kCollectCode1 + 1] = 3;
  level->data[LevelItem::kCollectCode1 + 2] = 5;
  build(level, "random.tmx");
  ASSERT_TRUE(screen);
  screen->goals.setScore(700);
  // A total of 6 with 2 left gives the 4 cleared below; fruit totals of 4 and 3 with 1 and 3 left
  // give 3 and 0 done.
  screen->goals.setIce(6, 2);
  screen->goals.setFruit({4, 3}, {1, 3});
  // The level has two targets, so the two 8s must not reach the state. The -1 is passed on as it
  // is, not raised to 0.
  screen->goals.setTargetsLeft({5, -1, 8, 8});
  screen->goals.setRemovedCount(44);
  screen->goals.setExtraCount(1);
  LevelState* state = screen->getLevelState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(screen->goals.levelState, state);
  EXPECT_EQ(state->score, 700);
  EXPECT_EQ(state->oneStarScore, 1000);
  EXPECT_EQ(state->iceCleared, 4);
  EXPECT_EQ(state->iceTotal, 6);
  EXPECT_EQ(state->fruitADone, 3);
  EXPECT_EQ(state->fruitBDone, 0);
  EXPECT_EQ(state->levelType, 5);
  EXPECT_EQ(state->stageId, 33);
  EXPECT_EQ(state->targetCount, 2);
  EXPECT_EQ(state->targetLeft[0], 5);
  EXPECT_EQ(state->targetLeft[1], -1);
  EXPECT_EQ(state->targetLeft[2], 0) << "only the level's targets are refreshed";
  EXPECT_EQ(state->targetCode[0], level->getCollectCode(0));
  EXPECT_EQ(state->extraCount, 1);
  screen->goals.setScore(900);
  // The call refreshes the same record in place, so a pointer kept from an earlier call sees the
  // new score and must not be used as a snapshot.
  EXPECT_EQ(screen->getLevelState(), state) << "one record per screen";
  EXPECT_EQ(state->score, 900);
}

class ChallengeFinishTest : public FinishTest {
 protected:
  // Sets the mode after FinishTest::SetUp, which writes mode 0; the other way round the challenge
  // mode would be overwritten.
  void SetUp() override {
    FinishTest::SetUp();
    data->setCurrentMode(1);
    data->setUpCurrentLevelTmp(12);
  }
};

TEST_F(ChallengeFinishTest, WinRaisesTheLadderAndGivesTheLifeBack) {
  data->setUpLevel(4);
  data->setMaxLevel(30);
  ASSERT_TRUE(play(12, 1, 20));
  screen->spendStartLife();
  EXPECT_EQ(data->getLifeCount(), 2) << "a challenge always costs a life";
  screen->goals.setScore(1500);
  ASSERT_TRUE(endOnLastMove());
  EXPECT_EQ(data->getUpLevel(), 5);
  EXPECT_EQ(data->getLifeCount(), 3);
  EXPECT_EQ(data->getMaxLevel(), 30) << "the normal ladder is untouched";
  runBanner();
  EXPECT_NE(popup<GameWinUpLayer>(), nullptr);
  EXPECT_EQ(popup<GameWinLayer>(), nullptr);
}

TEST_F(ChallengeFinishTest, LeavingTheContinueOfferIsTheLossWithItsBookkeeping) {
  data->setUpLevel(4);
  ASSERT_TRUE(play(12, 1, 20));
  screen->goals.setScore(100);
  ASSERT_TRUE(endOnLastMove());
  GameBackLayer* offer = popup<GameBackLayer>();
  ASSERT_NE(offer, nullptr);
  // Leaving does the loss's bookkeeping itself, without waiting for a banner: 4 goes down to 3 at
  // once.
  offer->onButtonClicked(offer->getButtonByTag(GameBackLayer::kLeave), engine::ControlEvent::TouchUpInside);
  EXPECT_EQ(data->getUpLevel(), 3);
  EXPECT_EQ(data->getUpStatus(), 2);
  EXPECT_EQ(data->getUpCurrentLevelTmp(), -1) << "the drawn level is cleared";
  const Strings got = reports();
  EXPECT_NE(std::find(got.begin(), got.end(), "onFailed level12 fail"), got.end());
  // A repeated call finds the loss already applied; without that, a second path to the same loss
  // would take the ladder down to 2.
  screen->applyLossBookkeeping();
  EXPECT_EQ(data->getUpLevel(), 3) << "a loss goes down once";
}

TEST_F(ChallengeFinishTest, LossAtTheBottomOfTheLadderOnlySetsTheStatus) {
  // Rung 1 is the lowest, so the loss leaves it there and stores status 0, where the loss from
  // rung 4 stores 2. Stage 3 brings no continue offer, so the banner follows the decision
  // directly.
  data->setUpLevel(1);
  ASSERT_TRUE(play(3, 1, 20));
  screen->goals.setScore(100);
  ASSERT_TRUE(endOnLastMove());
  runBanner();
  EXPECT_EQ(data->getUpLevel(), 1);
  EXPECT_EQ(data->getUpStatus(), 0);
  EXPECT_NE(popup<GameFailUpLayer>(), nullptr);
}

}  // namespace
