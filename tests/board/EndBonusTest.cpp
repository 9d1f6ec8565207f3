// The end-of-level bonus on its own: the decision taken at each processed end of turn for every goal
// type, the award banner, and rounds of stripes started directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "board/EndBonusSupport.h"
#include "engine/Director.h"

namespace {

using bonustest::EndBonusTest;
using bonustest::LogCapture;
using bonustest::Rules;
using bonustest::labelText;
using engine::Director;

// --- the decision ---

struct DecisionCase {
  const char* name;
  // Selects which goal is judged. The rows show 1 going by leftStep, 4 by lefttime, 2 by
  // leftJelly, 3 by leftFruit and 5 by the collect counters; fields that do not matter to a row
  // keep neutral values.
  int passtype;
  int leftStep;
  int lefttime;
  int leftJelly;
  // What is left of the two fruits. A negative value counts as done too: {0, -1} starts the bonus
  // in FruitDone, while {1, 0} starts nothing.
  std::pair<int, int> leftFruit;
  int targetLeft1;  // the second collect counter; the others are 0
  bool special;     // a row stripe stands on the board
  bool awarding;
  bool answer;
  // What started: "clearing" (the final clearing: awarding set at once), "step" (the bonus banner after
  // 1.0 s), "strikes" (a round of drops or stripes at once), "" nothing.
  const char* started;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

// Rows are filled by position, so their order must follow the fields above. Types 1 and 4 start
// the clearing only with no moves or no time left, a special on the board and awarding still
// false, which keeps a second clearing from following the first. Types 2, 3 and 5 need moves left:
// IceClearedNoMoves starts nothing even with a stripe on the board.
const DecisionCase kDecisions[] = {
    {"ScoreOutOfMovesWithSpecial", 1, 0, 120, 0, {0, 0}, 0, true, false, true, "clearing"},
    {"ScoreOutOfMovesNoSpecial", 1, 0, 120, 0, {0, 0}, 0, false, false, false, ""},
    {"ScoreOutOfMovesAlreadyCleared", 1, 0, 120, 0, {0, 0}, 0, true, true, false, ""},
    {"ScoreWithMovesLeft", 1, 3, 120, 0, {0, 0}, 0, true, false, false, ""},
    {"TimeUpWithSpecial", 4, 20, 0, 0, {0, 0}, 0, true, false, true, "clearing"},
    {"TimeUpNoSpecial", 4, 20, 0, 0, {0, 0}, 0, false, false, false, ""},
    {"TimeStillRunning", 4, 20, 30, 0, {0, 0}, 0, true, false, false, ""},
    {"IceClearedMovesLeft", 2, 7, 120, 0, {0, 0}, 0, false, false, true, "step"},
    {"IceClearedWithSpecial", 2, 7, 120, 0, {0, 0}, 0, true, false, true, "clearing"},
    {"IceClearedAwarding", 2, 7, 120, 0, {0, 0}, 0, true, true, true, "strikes"},
    {"IceLeft", 2, 7, 120, 2, {0, 0}, 0, false, false, false, ""},
    {"IceClearedNoMoves", 2, 0, 120, 0, {0, 0}, 0, true, false, false, ""},
    {"CollectDone", 5, 4, 120, 0, {0, 0}, -2, false, false, true, "step"},
    {"CollectOneLeft", 5, 4, 120, 0, {0, 0}, 1, false, false, false, ""},
    {"FruitDone", 3, 5, 120, 0, {0, -1}, 0, false, false, true, "step"},
    {"FruitDoneAwarding", 3, 5, 120, 0, {0, 0}, 0, false, true, true, "strikes"},
    {"FruitOneLeft", 3, 5, 120, 0, {1, 0}, 0, false, false, false, ""},
};

class AwardDecisionTest : public EndBonusTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(AwardDecisionTest, AnswersAndStarts) {
  const DecisionCase& c = GetParam();
  Rules rules;
  rules.passtype = c.passtype;
  // The second row is the first one shifted by one, so no two neighbours are equal and the board
  // has no line of its own; 3h puts the special in without changing the colours.
  GameScene* s = play(rules, {c.special ? "1 2 3h 4 5 6" : "1 2 3 4 5 6", "2 3 4 5 6 1"});
  ASSERT_NE(s, nullptr);
  s->goals.setMovesLeft(c.leftStep);
  s->goals.setSecondsLeft(c.lefttime);
  s->goals.setIceLeft(c.leftJelly);
  s->goals.setFruitLeft({c.leftFruit.first, c.leftFruit.second});
  s->goals.setTargetsLeft({0, c.targetLeft1, 0, 0});
  s->outcome.setAwarding(c.awarding);
  const int pendingBefore = s->pendingEffects();
  const int stepBefore = s->goals.leftStep;

  LogCapture log;
  EXPECT_EQ(s->awardTime(), c.answer);
  EXPECT_EQ(log.count("awardTime stageType: "), 1);
  EXPECT_EQ(log.count("awardTime leftJelly: "), 1);
  EXPECT_EQ(log.count("awardTime leftFruit: "), 1);

  const std::string started = c.started;
  if (started.empty()) {
    EXPECT_EQ(s->outcome.awarding, c.awarding);
    EXPECT_EQ(s->pendingEffects(), pendingBefore);
    EXPECT_EQ(s->goals.leftStep, stepBefore);
  } else if (started == "clearing") {
    EXPECT_TRUE(s->outcome.awarding);
    EXPECT_GT(s->pendingEffects(), pendingBefore) << "the board must not settle before the specials go off";
  } else if (started == "step") {
    EXPECT_FALSE(s->outcome.awarding) << "the bonus starts after its delay";
    EXPECT_GT(s->pendingEffects(), pendingBefore);
    // The bonus starts 1.0 s after the decision; the extra 0.05 s makes sure that moment has
    // passed.
    Director::getInstance().advance(1.05);
    EXPECT_TRUE(s->outcome.awarding);
    ASSERT_NE(s->display.topLayer, nullptr);
    EXPECT_NE(s->display.topLayer->getChildByName("awardBanner"), nullptr);
  } else if (started == "strikes") {
    EXPECT_LT(s->goals.leftStep, stepBefore) << "a round takes moves at once";
    EXPECT_GT(s->pendingEffects(), pendingBefore);
  }
}

// The row's name becomes the test's name, so it must be unique and made of letters, digits and
// underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(EndBonus, AwardDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

TEST_F(EndBonusTest, ALevelAlreadyDecidedTakesNoBonus) {
  Rules rules;
  rules.passtype = 2;
  GameScene* s = play(rules, {"1 2 3h 4 5 6", "2 3 4 5 6 1"});
  ASSERT_NE(s, nullptr);
  // Goal done, moves left and a stripe on the board: the state of IceClearedWithSpecial, which
  // answers true, so the decided level alone makes the difference here.
  s->goals.setMovesLeft(7);
  s->goals.setIceLeft(0);
  s->failLevelAtOnce();
  ASSERT_TRUE(s->outcome.finished);
  // Counted after the failure, so that effects the failure itself starts are not taken for the
  // bonus's.
  const int pending = s->pendingEffects();
  EXPECT_FALSE(s->awardTime());
  EXPECT_FALSE(s->outcome.awarding);
  EXPECT_EQ(s->pendingEffects(), pending);
  EXPECT_EQ(s->goals.leftStep, 7);
}

// --- the award banner and the strikes on their own ---

TEST_F(EndBonusTest, BannerShowsTheBonusTextGrowsAndFadesThenCallsTheNextStep) {
  GameScene* s = play(Rules{}, {"1 2 3 4 5 6"});
  ASSERT_NE(s, nullptr);
  engine::Node* ended = nullptr;
  bool called = false;
  s->showAwardBanner([&](engine::Node* banner) {
    called = true;
    ended = banner;
  });
  engine::Node* banner = s->display.topLayer->getChildByName("awardBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_FLOAT_EQ(banner->getScale(), 0.0f);
  ASSERT_FALSE(banner->getChildren().empty());
  EXPECT_EQ(labelText(banner->getChildren()[0].get()), "Bonus time!");
  // The checks fall at 0.6 s (fully grown), 1.6 s (still fading) and 2.1 s (ended). With 1 s held
  // and 0.5 s of fading, the callback must come between the last two.
  Director::getInstance().advance(0.6);
  EXPECT_FLOAT_EQ(banner->getScale(), 1.0f);
  EXPECT_FALSE(called);
  Director::getInstance().advance(1.0);
  EXPECT_FALSE(called) << "held for 1 s, then 0.5 s of fading";
  Director::getInstance().advance(0.5);
  EXPECT_TRUE(called);
  EXPECT_EQ(ended, banner);
}

TEST_F(EndBonusTest, FruitRoundWithoutABasicPieceSpendsTheMovesLeft) {
  Rules rules;
  rules.passtype = 3;
  // No basic piece here can become a stripe. The round must still use up the moves, because a
  // finished fruit goal with moves left and awarding set starts another round at the next decision
  // (see FruitDoneAwarding), and the level would not end.
  GameScene* s = play(rules, {"B3 B3 B2 X", "B1 . B2"});
  ASSERT_NE(s, nullptr);
  s->goals.setMovesLeft(4);
  s->outcome.setAwarding(true);
  s->popAwardHSCandy();
  EXPECT_EQ(s->goals.leftStep, 0);
  EXPECT_EQ(labelText(s->display.lbLeftStep), "0");
  EXPECT_TRUE(Director::getInstance().advanceUntil([] { return Director::getInstance().isAtRest(); }, 5));
  EXPECT_FALSE(s->awardTime()) << "no moves left: the bonus does not come back";
}

TEST_F(EndBonusTest, FruitRoundTurnsAtMostThreeDifferentBasicPiecesIntoStripesThatGoOff) {
  Rules rules;
  rules.passtype = 3;
  // Eighteen basic pieces stand in the two outer rows, far more than the three a round takes, so
  // five moves go down to two.
  GameScene* s = play(rules, {"1 2 3 4 5 6 1 2 3", "B1 B1 B1 B1 B1 B1 B1 B1 B1", "4 5 6 1 2 3 4 5 6"});
  ASSERT_NE(s, nullptr);
  s->goals.setMovesLeft(5);
  s->outcome.setAwarding(true);
  const int scoreBefore = s->goals.score;
  LogCapture log;
  s->popAwardHSCandy();
  EXPECT_EQ(s->goals.leftStep, 2);
  std::set<const Candy*> striped;
  // The condition never holds, so the full 0.55 s pass and the lambda serves as a probe between
  // steps. The set keeps a piece once however many steps see it striped; null cells are skipped.
  Director::getInstance().advanceUntil(
      [&] {
        for (const Candy* piece : s->cells.board) {
          if (piece && (piece->power == Power::kColumnStripe || piece->power == Power::kRowStripe)) striped.insert(piece);
        }
        return false;
      },
      0.55);
  EXPECT_EQ(striped.size(), 3u);
  // Two moves left (even): each became a row stripe, 3000 points shown for it, and went off.
  for (const Candy* piece : striped) EXPECT_EQ(piece->power, Power::kRowStripe);
  // Each went off exactly once: by its own timer, or struck earlier by another one's row.
  EXPECT_EQ(log.count("popH x: "), 3);
  EXPECT_GE(log.count("onPowerPop power: 4"), 1);
  for (const Candy* piece : striped) EXPECT_FALSE(s->isObjectValid(piece));
  EXPECT_GE(s->goals.score, scoreBefore + 3 * GameScene::kAwardPoints);
  // Three stripes share one clearing result: none has come by 0.55 s and exactly one by 0.65 s.
  EXPECT_EQ(log.count("onClearResult"), 0);
  Director::getInstance().advance(0.1);
  EXPECT_EQ(log.count("onClearResult"), 1);
}

}  // namespace
