// A seeded scripted game on a real level — random valid swaps chosen by a fixed generator, played
// through the real swap, matching, effects and refill on the virtual clock — ends in the same board
// and score on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "runners/AutoPlay.h"
#include "runners/BoardScenario.h"

namespace {

using engine::Director;

struct Outcome {
  uint64_t hash = 0;
  int score = 0;
  int moves = 0;
  bool operator==(const Outcome&) const = default;
};

class DeterminismTest : public boardtest::BoardFixture {
 protected:
  Outcome play(int level, uint32_t seed, int moves) {
    ScenarioRun run;
    std::string error;
    EXPECT_EQ(run.runLevel(level, [](const std::string&) {}, error), ScenarioRun::kOk) << error;
    GameScene* s = run.screen();
    Outcome out;
    if (!s) return out;
    // The rules never depend on drawing: play without it, as the bot does.
    Director::getInstance().setRenderer(nullptr);
    autoplay::Picker picker(seed);
    for (int move = 0; move < moves && !s->outcome.finished && !s->outcome.isFinish; ++move) {
      const std::vector<autoplay::Swap> choices = autoplay::validSwaps(*s);
      if (choices.empty()) break;
      EXPECT_TRUE(autoplay::playSwap(*s, choices[picker.pick(choices.size())])) << "move " << move;
      ++out.moves;
    }
    out.hash = boardHash(*s);
    out.score = s->goals.score;
    return out;
  }
};

TEST_F(DeterminismTest, SeededGameOfThirtyMovesOnAFruitLevelEndsTheSameEveryRun) {
  GameData::getInstance()->setMaxLevel(50);
  const Outcome first = play(45, 99, 30);
  EXPECT_EQ(first.moves, 30);
  EXPECT_GT(first.score, 0);
  const Outcome second = play(45, 99, 30);
  EXPECT_EQ(first, second) << first.hash << " vs " << second.hash;
}

// The same game pinned to what it recorded: a change to the rules, the random source or level 45's
// map shows here even when every run still agrees with itself. When such a change is meant, run
//     build/tests/lumora-tests --gtest_filter='DeterminismTest.*Recorded*'
// and put the values it prints as "this run" into kRecorded (and say why in the commit).
TEST_F(DeterminismTest, SeededGameOfThirtyMovesOnAFruitLevelEndsOnTheRecordedBoardAndScore) {
  constexpr Outcome kRecorded{0x3441927baaa2d921ULL, 30040, 30};
  GameData::getInstance()->setMaxLevel(50);
  const Outcome run = play(45, 99, 30);
  EXPECT_EQ(run, kRecorded) << "recorded: hash 0x" << std::hex << kRecorded.hash << std::dec << ", score "
                            << kRecorded.score << ", moves " << kRecorded.moves << "\nthis run: {0x" << std::hex
                            << run.hash << std::dec << "ULL, " << run.score << ", " << run.moves << "}";
}

}  // namespace
