// A real game on the clock that jumps from event to event: thirty seeded random moves on a fruit
// level with producers and specials play out exactly as they do frame by frame — after every
// move the same board, score and game time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runners/AutoPlay.h"
#include "runners/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "progress/GameData.h"

namespace {

using engine::Director;

struct AfterMove {
  uint64_t hash = 0;
  int score = 0;
  int combo = 0;
  double time = 0;
};

class JumpClockGame : public boardtest::BoardFixture {
 protected:
  std::vector<AfterMove> play(int level, uint32_t seed, int moves, Director::Clock clock) {
    ScenarioRun run;
    std::string error;
    EXPECT_EQ(run.runLevel(level, [](const std::string&) {}, error), ScenarioRun::kOk) << error;
    GameScene* s = run.screen();
    std::vector<AfterMove> out;
    if (!s) return out;
    Director& director = Director::getInstance();
    director.setRenderer(nullptr);
    const double start = director.getTotalTime();
    autoplay::Picker picker(seed);
    for (int move = 0; move < moves && !s->outcome.finished && !s->outcome.isFinish; ++move) {
      const std::vector<autoplay::Swap> choices = autoplay::validSwaps(*s);
      if (choices.empty()) break;
      EXPECT_TRUE(autoplay::playSwap(*s, choices[picker.pick(choices.size())], 120, clock)) << "move " << move;
      out.push_back({boardHash(*s), s->goals.score, s->turnCombo(), director.getTotalTime() - start});
    }
    return out;
  }
};

// The bot's way, jumping on a run that never draws (undecoded pictures, particles that only count
// their lifetimes), is the same game too.
TEST_F(JumpClockGame, ThirtySeededMovesOnAFruitLevelPlayAsFrameByFrame) {
  GameData::getInstance()->setMaxLevel(50);
  const std::vector<AfterMove> framed = play(45, 99, 30, Director::Clock::Frames);
  const std::vector<AfterMove> jumped = play(45, 99, 30, Director::Clock::Jump);
  Director::getInstance().setNeverDraws(true);
  const std::vector<AfterMove> undrawn = play(45, 99, 30, Director::Clock::Jump);
  Director::getInstance().setNeverDraws(false);
  ASSERT_EQ(framed.size(), 30u);
  int cascades = 0;
  for (const std::vector<AfterMove>* other : {&jumped, &undrawn}) {
    ASSERT_EQ(other->size(), framed.size());
    for (size_t i = 0; i < framed.size(); ++i) {
      EXPECT_EQ((*other)[i].hash, framed[i].hash) << "after move " << i + 1;
      EXPECT_EQ((*other)[i].score, framed[i].score) << "after move " << i + 1;
      EXPECT_EQ((*other)[i].combo, framed[i].combo) << "after move " << i + 1;
      EXPECT_NEAR((*other)[i].time, framed[i].time, 1e-6) << "after move " << i + 1;
    }
  }
  for (const AfterMove& move : framed) cascades += move.combo > 1;
  EXPECT_GT(cascades, 0) << "the game has cascades to compare";
}

}  // namespace
