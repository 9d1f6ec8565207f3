// The end of turn on small boards: the time bomb's pulse, the move lock held through the obstacles'
// turns, the dog's meal and what it leaves behind, and the references dropped with a piece taken away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "board/TurnTestSupport.h"

namespace {

using engine::Director;
using namespace turntest;

// The move most boards here play: row 8 "1 1 2 1", the 1 at (3, 8) swapped left makes a line. Row 0
// holds a move of special pieces for the hint search, which no obstacle takes.
const std::vector<std::pair<std::pair<int, int>, std::string>> kTopLine = {
    {{0, 8}, "1"},  {{1, 8}, "1"},  {{2, 8}, "2"},  {{3, 8}, "1"},
    {{5, 0}, "5s"}, {{6, 0}, "5h"}, {{7, 0}, "3s"}, {{8, 0}, "5b"}};
const std::vector<std::pair<std::pair<int, int>, std::string>> kStanding = {
    {{5, 0}, "5s"}, {{6, 0}, "5h"}, {{7, 0}, "3s"}, {{8, 0}, "5b"}};
constexpr const char* kTopSwap = R"([{"swap": [3, 8, 2, 8]}])";

std::vector<std::pair<std::pair<int, int>, std::string>> with(
    std::vector<std::pair<std::pair<int, int>, std::string>> cells,
    const std::vector<std::pair<std::pair<int, int>, std::string>>& more) {
  cells.insert(cells.end(), more.begin(), more.end());
  return cells;
}

class EndOfTurnTest : public TurnFixture {
 protected:
  // The end of turn of a move as the settle step runs it: the lock held, one move taken.
  void endAMove() {
    s()->turn.setMoveLock(true);
    --s()->goals.leftStep;
    s()->onHintHide(nullptr);
  }
};

TEST_F(EndOfTurnTest, ATimeBombAtThreeStartsPulsingAndShowsTwoOneAboveThreeOnlyCounts) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{1, 3}, "3t3"}, {{3, 3}, "4t5"}}), kTopSwap)));
  Candy* atThree = s()->candyAt(1, 3);
  Candy* atFive = s()->candyAt(3, 3);
  ASSERT_TRUE(atThree && atFive);
  EXPECT_EQ(atThree->getCountDown(), 2);
  ASSERT_NE(atThree->countDownLabel, nullptr);
  EXPECT_EQ(atThree->countDownLabel->getString(), "2");
  EXPECT_NE(atThree->getActionByTag(GameScene::kTagTimeBombPulse), nullptr);
  EXPECT_EQ(atFive->getCountDown(), 4);
  EXPECT_EQ(atFive->getActionByTag(GameScene::kTagTimeBombPulse), nullptr) << "above 3 it does not pulse yet";

  // The next move: the pulsing one keeps its one pulse; the other shows 3 now and pulses from the turn
  // that starts at 3.
  endAMove();
  EXPECT_EQ(atThree->getCountDown(), 1);
  EXPECT_EQ(atThree->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(atFive->getCountDown(), 3);
  EXPECT_EQ(atFive->getActionByTag(GameScene::kTagTimeBombPulse), nullptr);
  EXPECT_FALSE(s()->outcome.finished);
}

TEST_F(EndOfTurnTest, ATimeBombGoingOffDecidesTheLevelOnceWithoutTheContinueOffer) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{1, 3}, "3t1"}, {{3, 3}, "2t1"}}), kTopSwap)));
  EXPECT_TRUE(s()->outcome.finished);
  EXPECT_FALSE(s()->outcome.levelWon);
  EXPECT_FALSE(s()->turn.poping);
  EXPECT_EQ(s()->candyAt(1, 3)->getCountDown(), 0);
  EXPECT_EQ(s()->candyAt(3, 3)->getCountDown(), 1) << "nothing more happens in the turn a bomb goes off";
  EXPECT_EQ(s()->candyAt(1, 3)->getActionByTag(GameScene::kTagTimeBombPulse), nullptr);
  EXPECT_FLOAT_EQ(s()->candyAt(1, 3)->getScale(), 2.0f);
  // The loss went through one decision: one failed popup, no continue offer although the stage is 50.
  const json_t* last = report(1);
  EXPECT_EQ(dump(json_object_get(last, "popups")), R"(["GameFailLayer"])");

  // A later end of turn (the clock, a stray settle) decides nothing again.
  endAMove();
  EXPECT_TRUE(s()->outcome.finished);
  EXPECT_FALSE(s()->outcome.levelWon);
  EXPECT_FALSE(s()->turn.poping);
}

TEST_F(EndOfTurnTest, ATimeBombWithoutACountNeverGoesOff) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{1, 3}, "3t2"}}))));
  Candy* bomb = s()->candyAt(1, 3);
  bomb->countDown = -1;  // a time bomb delivered with no count
  endAMove();
  EXPECT_FALSE(s()->outcome.finished);
  EXPECT_EQ(bomb->getCountDown(), -1);
  EXPECT_EQ(bomb->getActionByTag(GameScene::kTagTimeBombPulse), nullptr);
}

TEST_F(EndOfTurnTest, TheLockIsHeldThroughTheDogsMoveUntilTheSearchAndOnlyThenReleased) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{0, 1}, "D"}, {{0, 0}, "6"}}))));
  endAMove();
  EXPECT_TRUE(s()->turn.poping) << "the end of turn keeps the lock while the dog moves";
  Director::getInstance().advance(0.7);
  EXPECT_TRUE(s()->turn.poping) << "the dog's move has ended; the lock waits for the search";
  Director::getInstance().advance(0.4);
  EXPECT_FALSE(s()->turn.poping) << "the search a second after the end of turn found a move";
}

TEST_F(EndOfTurnTest, TheDogEatsAPlainPieceTakesItsCellAndCountsNothing) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{4, 4}, "D"},
                                                    {{0, 0}, "6"},
                                                    {{2, 0}, "5"},
                                                    {{4, 0}, "4"},
                                                    {{6, 4}, "3"},
                                                    {{4, 2}, "2s"},
                                                    {{6, 2}, "B2"},
                                                    {{8, 2}, "3t9"}}),
                                    kTopSwap)));
  const json_t* before = report(0);
  const json_t* after = report(1);
  EXPECT_EQ(tokenAt(after, 4, 4), "_") << "the dog's old cell stays empty until a refill";
  int dogX = -1, dogY = -1;
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      if (tokenAt(after, x, y) == "D") dogX = x, dogY = y;
    }
  }
  ASSERT_GE(dogX, 0) << dump(json_object_get(after, "board"));
  const std::string meal = tokenAt(before, dogX, dogY);
  EXPECT_TRUE(dogX != 4 || dogY != 4);
  EXPECT_TRUE(meal == "6" || meal == "5" || meal == "4" || meal == "3") << "ate " << meal;
  EXPECT_EQ(s()->cells.dogCandy.get(), s()->candyAt(dogX, dogY));
  EXPECT_EQ(s()->candyAt(dogX, dogY)->getPosition(), GameScene::xyToBoxPos(dogX, dogY));
  // Only the line's three pieces count: the meal has no points, no removal, no goal.
  EXPECT_EQ(json_integer_value(json_object_get(after, "removedCount")), 3);
  EXPECT_EQ(json_integer_value(json_object_get(after, "score")), 240);
}

TEST_F(EndOfTurnTest, TheDogsMealDropsTheHintSlotAndTheTouchedPieceWithIt) {
  // The only plain piece is the dog's meal for sure.
  ASSERT_TRUE(playText(scenarioText(with(kStanding, {{{0, 0}, "D"}, {{3, 3}, "2"}, {{5, 5}, "3s"}, {{6, 6}, "B1"}}))));
  Candy* meal = s()->candyAt(3, 3);
  ASSERT_NE(meal, nullptr);
  // The meal is hinted (slot 1) and under the finger.
  for (auto& hint : s()->turn.hintCandies) {
    if (Candy* piece = hint.get()) piece->hintSlot = -1;
    hint.reset();
  }
  s()->turn.setHint(1, meal);
  meal->hintSlot = 1;
  s()->turn.setTouched(meal);
  EXPECT_TRUE(s()->checkBear());
  EXPECT_EQ(s()->turn.hintCandies[1].get(), nullptr);
  EXPECT_EQ(s()->turn.touchedCandy.get(), nullptr);
  EXPECT_EQ(s()->candyAt(3, 3), s()->cells.dogCandy.get());
  EXPECT_EQ(s()->candyAt(0, 0), nullptr);
  // The meal's fade ends and it is freed; everything that pointed at it has let go (ASan reads this).
  Director::getInstance().advance(1.0);
  for (const auto& hint : s()->turn.hintCandies) EXPECT_EQ(hint.get(), nullptr);
  for (const auto& moving : s()->turn.movingCandies) EXPECT_NE(moving.get(), nullptr);
}

TEST_F(EndOfTurnTest, TheDogSkipsBusyPiecesAndTheOneAMachineIsChanging) {
  ASSERT_TRUE(playText(scenarioText(with(kStanding, {{{0, 0}, "D"}, {{4, 4}, "M"}, {{4, 5}, "2"}, {{7, 7}, "3"}}))));
  Candy* target = s()->candyAt(4, 5);
  Candy* busy = s()->candyAt(7, 7);
  busy->busy = true;
  s()->turn.setMoveLock(true);
  ASSERT_TRUE(s()->checkMachine());
  EXPECT_EQ(s()->turn.machineTarget.get(), target);
  EXPECT_TRUE(s()->checkBear()) << "the dog was awake";
  EXPECT_EQ(s()->cells.dogCandy.get(), s()->candyAt(0, 0)) << "nothing it may eat: it stays";
  EXPECT_EQ(s()->candyAt(4, 5), target);
  Director::getInstance().advance(0.7);
  EXPECT_EQ(s()->turn.machineTarget.get(), nullptr);
  EXPECT_EQ(target->power, -2);
  EXPECT_TRUE(target->type == PieceType::kOneHitBlocker ||
              (target->type >= PieceType::kBlockerOneLayer && target->type <= PieceType::kBlockerThreeLayers) ||
              target->type == PieceType::kChocolate);
  EXPECT_FALSE(target->busy);
  EXPECT_EQ(target->getOpacity(), 255) << "faded back in";
  EXPECT_TRUE(s()->turn.poping) << "the machine's change does not release the end of turn's lock";
}

TEST_F(EndOfTurnTest, ADogTakenOffTheBoardIsForgotten) {
  ASSERT_TRUE(playText(scenarioText(with(kStanding, {{{2, 2}, "D"}, {{5, 5}, "4"}}))));
  ASSERT_TRUE(s()->cells.dogCandy.get());
  s()->removeCandy(2, 2);  // as the hammer or the end bonus's drop takes it
  EXPECT_EQ(s()->cells.dogCandy.get(), nullptr);
  EXPECT_FALSE(s()->checkBear());
  Director::getInstance().advance(1.0);
  EXPECT_EQ(s()->candyAt(5, 5)->type, 4) << "no dog left to eat anything";
}

TEST_F(EndOfTurnTest, TakeAwayCandyLetsGoOfEveryReference) {
  ASSERT_TRUE(playText(scenarioText(with(kStanding, {{{2, 2}, "D"}, {{4, 4}, "5"}, {{6, 6}, "1"}}))));
  Candy* piece = s()->candyAt(4, 4);
  s()->turn.setHint(0, piece);
  piece->hintSlot = 0;
  s()->turn.setTouched(piece);
  s()->turn.setMachineTarget(piece);
  s()->turn.movingCandies.emplace_back(piece);
  s()->turn.pendingBombs.emplace_back(piece);
  s()->takeAwayCandy(4, 4);
  EXPECT_EQ(s()->candyAt(4, 4), nullptr);
  EXPECT_EQ(s()->turn.hintCandies[0].get(), nullptr);
  EXPECT_EQ(s()->turn.touchedCandy.get(), nullptr);
  EXPECT_EQ(s()->turn.machineTarget.get(), nullptr);
  EXPECT_TRUE(s()->turn.movingCandies.empty());
  EXPECT_TRUE(s()->turn.pendingBombs.empty());
  EXPECT_EQ(s()->goals.removedCount, 0);

  s()->takeAwayCandy(2, 2);
  EXPECT_EQ(s()->cells.dogCandy.get(), nullptr) << "the dog itself taken away";
  s()->takeAwayCandy(4, 4);  // an empty cell: nothing happens
  Director::getInstance().advance(1.0);
}

TEST_F(EndOfTurnTest, AMoveWithTheFruitBoosterArmedGivesTheObstaclesNoTurn) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{1, 3}, "3t3"}, {{3, 3}, "C"}, {{3, 4}, "2"}}))));
  s()->boosters.arm(GameScene::kPropFruit);
  endAMove();
  EXPECT_EQ(s()->boosters.m_propType, GameScene::kPropNone) << "the unused booster is dropped";
  EXPECT_EQ(s()->candyAt(1, 3)->getCountDown(), 3);
  EXPECT_EQ(s()->candyAt(3, 4)->type, 2);
  EXPECT_EQ(s()->turn.lastStep, s()->goals.leftStep);
}

TEST_F(EndOfTurnTest, AMoveThatTookNoCountGivesTheObstaclesNoTurnButIsSearched) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{1, 3}, "3t3"}, {{3, 3}, "C"}, {{3, 4}, "2"}}), kTopSwap)));
  ASSERT_EQ(s()->candyAt(1, 3)->getCountDown(), 2);
  for (auto& hint : s()->turn.hintCandies) {
    if (Candy* piece = hint.get()) piece->hintSlot = -1;
    hint.reset();
  }
  s()->turn.setMoveLock(true);
  s()->boosters.arm(GameScene::kPropFruit);
  s()->onHintHide(nullptr);  // the same leftStep as at the last processed end of turn (a time level's move)
  EXPECT_FALSE(s()->turn.poping) << "the search found the spare move";
  EXPECT_NE(s()->turn.hintCandies[0].get(), nullptr) << "and hints it";
  EXPECT_EQ(s()->boosters.m_propType, GameScene::kPropNone);
  EXPECT_EQ(s()->candyAt(1, 3)->getCountDown(), 2);
  EXPECT_EQ(s()->candyAt(3, 4)->type, 106) << "spread once, at the move's own end of turn";
  EXPECT_EQ(s()->candyAt(3, 3)->type, 106);

  // Without a move being resolved (the lock not held) it only lets go.
  for (auto& hint : s()->turn.hintCandies) {
    if (Candy* piece = hint.get()) piece->hintSlot = -1;
    hint.reset();
  }
  s()->onHintHide(nullptr);
  EXPECT_EQ(s()->turn.hintCandies[0].get(), nullptr);
  EXPECT_FALSE(s()->turn.poping);
}

}  // namespace

namespace {

class TimeLevelEndOfTurnTest : public TurnFixture {};

TEST_F(TimeLevelEndOfTurnTest, TimeRunningOutWhileTheDogMovesEndsTheLevelOnceTheSearchLetsGo) {
  ASSERT_TRUE(playText(scenarioText(with(kTopLine, {{{0, 1}, "D"}, {{0, 0}, "6"}}), "[]", 4)));
  ASSERT_TRUE(s()->isScheduled("onUpdate"));
  // Half-way between two ticks of the clock: the next one comes while the dog moves.
  const int seconds = s()->goals.lefttime;
  ASSERT_TRUE(Director::getInstance().advanceUntil([&] { return s()->goals.lefttime != seconds; }, 2));
  Director::getInstance().advance(0.5);
  s()->goals.setSecondsLeft(1);
  s()->turn.setMoveLock(true);
  s()->onHintHide(nullptr);  // the time level's first processed end of turn
  Director::getInstance().advance(0.6);
  EXPECT_TRUE(s()->outcome.clockRanOut);
  EXPECT_TRUE(s()->turn.poping) << "the time ran out under the end of turn's lock";
  EXPECT_FALSE(s()->outcome.isFinish);
  Director::getInstance().advance(0.5);
  EXPECT_TRUE(s()->outcome.isFinish) << "the search released the lock and the time-up end of turn ran";
  // The specials on the board go off first (the end bonus), then the level is decided.
  EXPECT_TRUE(Director::getInstance().advanceUntil([this] { return s()->outcome.finished; }, 20));
  EXPECT_FALSE(s()->turn.poping);
}

}  // namespace
