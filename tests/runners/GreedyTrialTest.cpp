// The greedy bot's trials: a swap played on the snapshot and put back leaves the game as if it had
// never been tried — the same board, counters, clock and refills after every real move as in a game
// played without trials — on levels with producers, fruit, ice, chocolate, time bombs, the dog and a
// clock. And the figures the calibration derives from the games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "runners/AutoPlay.h"
#include "runners/BoardScenario.h"
#include "runners/CalibrationTally.h"
#include "runners/GreedyPolicy.h"

namespace {

using engine::Director;

struct AfterMove {
  uint64_t hash;
  int lefttime, leftJelly, fruitA, fruitB, target0, removed, noSolution;
  bool operator==(const AfterMove& o) const {
    return hash == o.hash && lefttime == o.lefttime && leftJelly == o.leftJelly && fruitA == o.fruitA &&
           fruitB == o.fruitB && target0 == o.target0 && removed == o.removed && noSolution == o.noSolution;
  }
};

class GreedyTrials : public boardtest::BoardFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Seeded random moves on a stored level; with `tryFirst` the greedy bot tries its candidates before
  // every move (and its choice is ignored).
  std::vector<AfterMove> play(int level, int moves, bool tryFirst) {
    GameData::getInstance()->setMaxLevel(level);
    ScenarioRun run;
    std::string error;
    EXPECT_EQ(run.runLevel(level, [](const std::string&) {}, error), ScenarioRun::kOk) << error;
    GameScene* s = run.screen();
    std::vector<AfterMove> out;
    if (!s) return out;
    Director::getInstance().setRenderer(nullptr);
    autoplay::Picker picker(5);
    for (int move = 0; move < moves && !s->outcome.finished && !s->outcome.isFinish; ++move) {
      if (tryFirst) calibration::chooseGreedy(*s, 1000 + static_cast<uint64_t>(move));
      const std::vector<autoplay::Swap> choices = autoplay::validSwaps(*s);
      if (choices.empty()) break;
      autoplay::playSwap(*s, choices[picker.pick(choices.size())]);
      out.push_back({boardHash(*s), s->goals.lefttime, s->goals.leftJelly, s->goals.leftFruit[0],
                     s->goals.leftFruit[1], s->goals.targetLeft[0], s->goals.removedCount,
                     s->turn.noSolutionCount});
    }
    return out;
  }
};

TEST_P(GreedyTrials, LeaveTheGameAsIfNeverTried) {
  const int level = GetParam();
  const std::vector<AfterMove> plain = play(level, 12, false);
  const std::vector<AfterMove> tried = play(level, 12, true);
  ASSERT_GE(plain.size(), 5u);
  ASSERT_EQ(tried.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(tried[i] == plain[i]) << "level " << level << ", move " << i + 1;
}

// Fruit with producers (45), ice (50, opening with a colour bomb), chocolate (121), a time level (123),
// time bombs (205), the dog (221).
INSTANTIATE_TEST_SUITE_P(Levels, GreedyTrials, ::testing::Values(45, 50, 121, 123, 205, 221));

TEST(CalibrationFigures, WilsonIntervalsAndTheRow) {
  struct Case {
    int wins, games;
    double low, high;
  };
  // Reference values of the 95 % Wilson score interval.
  const Case cases[] = {{0, 40, 0.0, 0.0876}, {40, 40, 0.9124, 1.0}, {20, 40, 0.3520, 0.6480}, {8, 40, 0.1050, 0.3480}};
  for (const Case& c : cases) {
    const calibration::Interval ci = calibration::wilsonInterval(c.wins, c.games);
    EXPECT_NEAR(ci.low, c.low, 5e-4) << c.wins << "/" << c.games;
    EXPECT_NEAR(ci.high, c.high, 5e-4) << c.wins << "/" << c.games;
  }
  calibration::LevelTally t;
  t.level = 7;
  t.goal = 5;
  using calibration::Ending;
  t.games = {{true, 10, 3, 900, Ending::Goal, 10, 0.5}, {false, 30, 0, 100, Ending::Moves, -1, 0.25},
             {false, 4, 0, 50, Ending::Shuffles, -1, 0.25}, {true, 20, 1, 400, Ending::Goal, 18, 0.5}};
  EXPECT_EQ(t.csvRow(), "7,5,greedy,4,2,0.500,0.150,0.850,15,2,1,0,1,2,1,0,0,1,1.50");
}

}  // namespace
