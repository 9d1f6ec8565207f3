// A seeded scripted game on a real level — random valid swaps chosen by a fixed generator, played
// through the real swap, matching, effects and refill on the virtual clock — ends in the same board
// and score on every run.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardScenario.h"
#include "board/BoardTestSupport.h"
#include "engine/Director.h"
#include "progress/GameData.h"

namespace {

using engine::Director;

// Whether swapping the pieces of two cells makes a line or a pair that goes off.
bool swapWorks(const GameScene& s, int ax, int ay, int bx, int by) {
  // The caller also asks about neighbours at x or y 9, so candyAt has to answer for cells off the
  // board.
  const Candy* a = s.candyAt(ax, ay);
  const Candy* b = s.candyAt(bx, by);
  if (!a || !b || a->busy || b->busy || !a->canMove() || !b->canMove()) return false;
  auto special = [](const Candy* c) { return c->power >= 1 && c->power <= 4; };
  // Two pieces of power 1 to 4 go off together without any line, so the types need no check.
  if (special(a) && special(b)) return true;
  if ((a->power == Candy::POWER_CS && b->isBasicType()) || (b->power == Candy::POWER_CS && a->isBasicType())) {
    return true;
  }
  std::array<int, GameScene::kCellCount> types{};
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 9; ++y) {
      const Candy* c = s.candyAt(x, y);
      // Empty and busy cells become -1, which lineThrough never counts, so a line cannot run
      // through a piece still in motion.
      types[GameScene::cellIndex(x, y)] = c && !c->busy ? c->type : -1;
    }
  }
  // The swap is tried on this copy of the types; the board itself stays as it was.
  std::swap(types[GameScene::cellIndex(ax, ay)], types[GameScene::cellIndex(bx, by)]);
  // Off-board cells read as -1 and so end the counting loops below, which need no bounds of their
  // own.
  auto at = [&](int x, int y) { return GameScene::isValidXY(x, y) ? types[GameScene::cellIndex(x, y)] : -1; };
  auto lineThrough = [&](int x, int y) {
    const int t = at(x, y);
    if (t < 1 || t > 6) return false;
    // The cell itself counts once in each direction, so two equal neighbours to its left give h =
    // 3, a line.
    int h = 1, v = 1;
    for (int i = x - 1; at(i, y) == t; --i) ++h;
    for (int i = x + 1; at(i, y) == t; ++i) ++h;
    for (int j = y - 1; at(x, j) == t; --j) ++v;
    for (int j = y + 1; at(x, j) == t; ++j) ++v;
    return h >= 3 || v >= 3;
  };
  // Either piece may complete a line at its new place, so both ends are tested.
  return lineThrough(ax, ay) || lineThrough(bx, by);
}

struct Outcome {
  uint64_t hash = 0;
  int score = 0;
  int moves = 0;
  bool operator==(const Outcome&) const = default;
};

class DeterminismTest : public boardtest::BoardFixture {
 protected:
  Outcome play(int level, uint32_t seed, int moves) {
    // Each game gets its own runner, so the second play does not continue the first one's board.
    ScenarioRun run;
    std::string error;
    EXPECT_EQ(run.runLevel(level, [](const std::string&) {}, error), ScenarioRun::kOk) << error;
    GameScene* s = run.screen();
    Outcome out;
    if (!s) return out;
    // The rules never depend on drawing: play without it, as the bot does.
    Director::getInstance().setRenderer(nullptr);
    // The seed drives only the choice of swaps; starting the level does not take it.
    uint32_t pick = seed;
    for (int move = 0; move < moves && !s->finished && !s->isFinish; ++move) {
      // The list is filled in a fixed scan order. The pick is an index into it, so another order
      // would play another game from the same seed.
      std::vector<std::array<int, 4>> choices;
      for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
          if (swapWorks(*s, x, y, x + 1, y)) choices.push_back({x, y, x + 1, y});
          if (swapWorks(*s, x, y, x, y + 1)) choices.push_back({x, y, x, y + 1});
        }
      }
      if (choices.empty()) break;
      // Unsigned arithmetic wraps at 32 bits, which is defined and the same on every platform. The
      // low bits of such a generator repeat after short periods, so the index is taken from the
      // bits above the lowest 8.
      pick = pick * 1664525u + 1013904223u;
      const auto& c = choices[(pick >> 8) % choices.size()];
      s->swapCandy(s->candyAt(c[0], c[1]), s->candyAt(c[2], c[3]), false);
      // The next scan needs a settled board, since swapWorks refuses busy pieces. A finished game
      // also ends the wait, even if something is still moving.
      EXPECT_TRUE(Director::getInstance().advanceUntil(
          [s] { return (!s->poping && Director::getInstance().isAtRest()) || s->finished; }, 120))
          << "move " << move;
      ++out.moves;
    }
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&hash](const std::string& text) {
      // Each byte is mixed in before the multiplication, so the hash depends on the order of the
      // bytes and not just on which ones occur.
      for (unsigned char ch : text) hash = (hash ^ ch) * 1099511628211ULL;
    };
    for (int x = 0; x < 9; ++x) {
      // The comma keeps neighbouring tokens apart; without it "a" then "bc" would hash like "ab"
      // then "c".
      for (int y = 0; y < 9; ++y) mix(scenarioToken(*s, x, y) + ",");
    }
    mix(std::to_string(s->score) + "/" + std::to_string(s->leftStep));
    out.hash = hash;
    out.score = s->score;
    return out;
  }
};

TEST_F(DeterminismTest, SeededGameOfThirtyMovesOnAFruitLevelEndsTheSameEveryRun) {
  GameData::getInstance()->setMaxLevel(50);
  const Outcome first = play(45, 99, 30);
  // A game that stopped early could match its repeat while testing very little, so all thirty
  // moves must have been played.
  EXPECT_EQ(first.moves, 30);
  EXPECT_GT(first.score, 0);
  const Outcome second = play(45, 99, 30);
  EXPECT_EQ(first, second) << first.hash << " vs " << second.hash;
}

}  // namespace
