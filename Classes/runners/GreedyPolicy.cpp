// GreedyPolicy: candidates ranked by a static look, the best few played on the snapshot; the clock
// jumps from event to event, so one trial is a fraction of a millisecond.
#include "runners/GreedyPolicy.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "runners/BoardSnapshot.h"

namespace calibration {

namespace {

// Picks a move in two passes. staticScore ranks the valid swaps without playing them, then
// chooseGreedy plays the best few on the live GameScene, values each resulting board with
// goalProgress and restores the snapshot before the next. The trials work on shared state (the
// scene, the Director's clock, the shared random source), so the pause, snapshot, seed, play,
// restore and resume steps depend on their order.
constexpr double kWon = 1e9;
constexpr double kLost = -1e9;
constexpr double kIceLayer = 2000;
constexpr double kFruitDown = 6000;
constexpr double kFruitRow = 400;
constexpr double kTargetPiece = 600;
constexpr double kGoalScoreShare = 0.1;  // the score breaks ties on goal levels
constexpr double kStripeOnBoard = 250;
constexpr double kBombOnBoard = 350;
constexpr double kColourBombOnBoard = 600;
constexpr double kChocolate = 400;
constexpr double kTimeBombDanger = 3000;
constexpr double kTrialLimitSeconds = 60;

int passType(const GameScene& s) {
  return s.goals.levelItem ? s.goals.levelItem->getPassType() : LevelItem::kPassScore;
}

// What the specials and obstacles on the board add to or take from the progress.
double boardValue(const GameScene& s) {
  double value = 0;
  for (int idx = 0; idx < GameScene::kCellCount; ++idx) {
    const Candy* c = s.cells.board[idx];
    if (!c) continue;
    if (c->power == Power::kColumnStripe || c->power == Power::kRowStripe) value += kStripeOnBoard;
    if (c->power == Power::kBomb) value += kBombOnBoard;
    if (c->power == Power::kColourBomb) value += kColourBombOnBoard;
    if (c->type == PieceType::kChocolate) value -= kChocolate;
    // The penalty grows as the count falls: 300 at a count of 10, 1500 at 2, 3000 at 1. The floor
    // of 1 keeps a zero count from dividing by zero and a negative one from turning the penalty
    // into a bonus.
    if (c->power == Power::kTimeBomb) value -= kTimeBombDanger / std::max(1, c->countDown);
    // Row 0 is the bottom, so on a board of nine rows a fruit gains 400 for each row it drops, up
    // to 3200. That stays under kFruitDown, so bringing a fruit out beats leaving it on the lowest
    // row.
    if (c->isTransportType()) value += kFruitRow * (GameScene::kBoardSize - 1 - c->getY());
  }
  return value;
}

}  // namespace

double goalProgress(const GameScene& s) {
  // The score is added to a win so that, of several winning swaps, the one with the higher score
  // is chosen.
  if (s.outcome.finished) return s.outcome.levelWon ? kWon + s.goals.score : kLost;
  // The end sequence starts early only when the goal is met; on the last move it decides either way.
  if (s.outcome.isFinish) return s.goalReached() ? kWon + s.goals.score : kLost;
  double progress = boardValue(s);
  const LevelItem* item = s.goals.levelItem;
  switch (passType(s)) {
    case LevelItem::kPassIce:
      // One layer outweighs a lot of score: 2000 against a tenth of the score equals 20,000
      // points.
      progress += kIceLayer * (s.goals.iceTotal - s.goals.leftJelly) + kGoalScoreShare * s.goals.score;
      break;
    case LevelItem::kPassFruit:
      // Counts below zero are read as zero, so fruit beyond the goal earns nothing more here.
      progress += kFruitDown * (s.goals.fruitTotal[0] - std::max(0, s.goals.leftFruit[0]) +
                                s.goals.fruitTotal[1] - std::max(0, s.goals.leftFruit[1])) +
                  kGoalScoreShare * s.goals.score;
      break;
    case LevelItem::kPassCollect:
      // The bound keeps k within both the record's targets and the scene's collect slots.
      for (int k = 0; item && k < std::min(item->getCollectTargetCount(), GameScene::kCollectSlots); ++k) {
        progress += kTargetPiece * (item->getCollectAmount(k) - std::max(0, s.goals.targetLeft[k]));
      }
      progress += kGoalScoreShare * s.goals.score;
      break;
    default: progress += s.goals.score; break;
  }
  return progress;
}

double staticScore(const GameScene& s, const autoplay::Swap& swap) {
  const Candy* a = s.candyAt(swap[0], swap[1]);
  const Candy* b = s.candyAt(swap[2], swap[3]);
  if (!a || !b) return 0;
  // The comparisons count as 0 or 1, so a pair gives 1000, 1100 with one colour bomb or 1200 with
  // two.
  if (a->isSpecial() && b->isSpecial()) return 1000 + 100 * (a->power == Power::kColourBomb) + 100 * (b->power == Power::kColourBomb);
  if (a->power == Power::kColourBomb || b->power == Power::kColourBomb) return 900;
  // The lines each moved piece makes in its new cell.
  auto typeAt = [&](int x, int y) {
    if (!GameScene::isValidXY(x, y)) return -1;
    if (x == swap[0] && y == swap[1]) return b->type;
    if (x == swap[2] && y == swap[3]) return a->type;
    const Candy* c = s.candyAt(x, y);
    return c && !c->busy ? c->type : -1;
  };
  double score = 0;
  const int ends[2][2] = {{swap[2], swap[3]}, {swap[0], swap[1]}};
  for (const auto& e : ends) {
    const int x = e[0], y = e[1], t = typeAt(x, y);
    if (!PieceCodes::isColour(t)) continue;
    int h = 1, v = 1, goalCells = 0;
    // A cell can count twice: once for its mask on an ice level and once for the special or locked
    // piece on it.
    auto countGoal = [&](int cx, int cy) {
      if (passType(s) == LevelItem::kPassIce && s.cells.cellMask[GameScene::cellIndex(cx, cy)] >= 2) ++goalCells;
      const Candy* c = s.candyAt(cx, cy);
      if (c && c->power != Power::kPlain && c->power != Power::kObstacle) ++goalCells;  // specials set off, locks opened
    };
    for (int i = x - 1; typeAt(i, y) == t; --i, ++h) countGoal(i, y);
    for (int i = x + 1; typeAt(i, y) == t; ++i, ++h) countGoal(i, y);
    for (int j = y - 1; typeAt(x, j) == t; --j, ++v) countGoal(x, j);
    for (int j = y + 1; typeAt(x, j) == t; ++j, ++v) countGoal(x, j);
    if (h < 3 && v < 3) continue;
    countGoal(x, y);
    const int length = (h >= 3 ? h : 0) + (v >= 3 ? v : 0);
    // A line of three gives 120, four gives 160 + 100 = 260, five gives 200 + 400 = 600, and a
    // crossing of two threes gives 240 + 150 = 390.
    score += 40 * length + (h >= 3 && v >= 3 ? 150 : 0) + (h >= 5 || v >= 5 ? 400 : (h == 4 || v == 4 ? 100 : 0));
    score += 60 * goalCells + 3 * (GameScene::kBoardSize - y);
  }
  return score;
}

autoplay::Swap chooseGreedy(GameScene& s, uint64_t trialSeed, const GreedyOptions& options) {
  std::vector<autoplay::Swap> swaps = autoplay::validSwaps(s);
  // With no valid swap the answer is four times -1, which the caller must check before using it as
  // cells. A single swap needs no trial.
  if (swaps.size() <= 1) return swaps.empty() ? autoplay::Swap{-1, -1, -1, -1} : swaps[0];
  std::vector<double> look(swaps.size());
  for (size_t i = 0; i < swaps.size(); ++i) look[i] = staticScore(s, swaps[i]);
  std::vector<size_t> order(swaps.size());
  std::iota(order.begin(), order.end(), 0);
  // At least one swap is tried, even when options.trials is zero or negative.
  const size_t tried = std::min(swaps.size(), static_cast<size_t>(std::max(1, options.trials)));
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(tried), order.end(),
                    [&](size_t l, size_t r) { return look[l] > look[r]; });

  engine::Director& director = engine::Director::getInstance();
  engine::Scheduler& scheduler = director.getScheduler();
  const engine::Director::Clock clockBefore = director.getClock();
  director.setClock(engine::Director::Clock::Jump);
  // A time level's clock must not see the trials' time.
  scheduler.pauseTarget(&s);
  const BoardSnapshot snapshot = BoardSnapshot::take(s);
  size_t best = order[0];
  // Lower than kLost, so the first trial is taken even when it loses the level.
  double bestValue = -1e300;
  for (size_t n = 0; n < tried; ++n) {
    const autoplay::Swap& swap = swaps[order[n]];
    // Seeded inside the loop because the trial before has already drawn from the shared source.
    RandomSource::shared().seed(trialSeed);
    s.swapCandy(s.candyAt(swap[0], swap[1]), s.candyAt(swap[2], swap[3]), false);
    // A trial ends when the board settles or the level's end begins, which goalProgress can
    // already judge. The time limit stops one that does neither, and its board is then valued as
    // it stands.
    director.advanceUntil(
        [&] { return (!s.turn.poping && director.isAtRest()) || s.outcome.finished || s.outcome.isFinish; },
        kTrialLimitSeconds);
    // The static look adds at most a few points, so it decides only between nearly equal results.
    const double value = goalProgress(s) + 1e-3 * look[order[n]];
    if (value > bestValue) {
      bestValue = value;
      best = order[n];
    }
    // Runs after the last trial too, so the scene is put back before its target resumes.
    snapshot.restore(s);
  }
  scheduler.resumeTarget(&s);
  director.setClock(clockBefore);
  return swaps[best];
}

}  // namespace calibration
