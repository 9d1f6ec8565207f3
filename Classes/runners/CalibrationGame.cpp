// CalibrationGame: the intro is waited out, then one swap per turn until the level is decided; on a
// time level each move takes `pace` game seconds in all (the clock runs on while the bot "thinks").
#include "runners/CalibrationGame.h"

#include <chrono>
#include <vector>

#include "board/GameScene.h"
#include "engine/Director.h"
#include "runners/AutoPlay.h"
#include "runners/GreedyPolicy.h"

namespace calibration {

namespace {

constexpr double kIntroLimit = 30;
constexpr double kMoveLimit = 120;
constexpr double kEndLimit = 300;
constexpr int kMaxMoves = 1000;

// The seed of the trials of move `move`: every candidate of one move sees the same refills.
uint64_t trialSeed(uint64_t seed, int move) {
  uint64_t z = seed * 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(move) * 0xbf58476d1ce4e5b9ULL + 1;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

bool isTimeLevel(const GameScene& s) {
  return s.goals.levelItem && s.goals.levelItem->getPassType() == LevelItem::kPassTime;
}

// Runs until the player may swap again (or the level is decided).
bool waitForTurn(GameScene& s, double limit) {
  engine::Director& director = engine::Director::getInstance();
  return director.advanceUntil(
      [&] {
        return s.outcome.finished ||
               (!s.turn.poping && !s.outcome.isFinish && s.turn.hasShowIn && director.isAtRest());
      },
      limit);
}

Ending endingOf(const GameScene& s, bool stuck) {
  if (s.outcome.finished && s.outcome.levelWon) return Ending::Goal;
  if (stuck || !s.outcome.finished) return Ending::Stuck;
  if (s.turn.noSolutionCount > GameScene::kMaxFailedSearches) return Ending::Shuffles;
  if (isTimeLevel(s)) return Ending::Time;
  for (const Candy* c : s.cells.board) {
    if (c && c->power == Power::kTimeBomb && c->countDown <= 0) return Ending::TimeBomb;
  }
  return s.goals.leftStep > 0 ? Ending::TimeBomb : Ending::Moves;
}

}  // namespace

const char* policyName(Policy policy) { return policy == Policy::Greedy ? "greedy" : "random"; }

const char* endingName(Ending ending) {
  switch (ending) {
    case Ending::Goal: return "goal";
    case Ending::Moves: return "moves";
    case Ending::Time: return "time";
    case Ending::TimeBomb: return "timebomb";
    case Ending::Shuffles: return "shuffles";
    case Ending::Stuck: return "stuck";
  }
  return "stuck";
}

GameResult playGame(GameScene& s, const GameOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  engine::Director& director = engine::Director::getInstance();
  const engine::Director::Clock clockBefore = director.getClock();
  director.setClock(engine::Director::Clock::Jump);
  GameResult result;
  autoplay::Picker picker(static_cast<uint32_t>(options.seed ^ (options.seed >> 32)));
  bool stuck = !waitForTurn(s, kIntroLimit);
  while (!stuck && !s.outcome.finished && result.moves < kMaxMoves) {
    const autoplay::Swap swap = [&] {
      if (options.policy == Policy::Greedy) {
        return chooseGreedy(s, trialSeed(options.seed, result.moves), GreedyOptions{options.trials});
      }
      const std::vector<autoplay::Swap> swaps = autoplay::validSwaps(s);
      return swaps.empty() ? autoplay::Swap{-1, -1, -1, -1} : swaps[picker.pick(swaps.size())];
    }();
    if (swap[0] < 0) {
      stuck = true;
      break;
    }
    const double before = director.getTotalTime();
    s.swapCandy(s.candyAt(swap[0], swap[1]), s.candyAt(swap[2], swap[3]), false);
    ++result.moves;
    stuck = !waitForTurn(s, kMoveLimit);
    if (result.goalMove < 0 && s.goalReached() && (!s.outcome.finished || s.outcome.levelWon))
      result.goalMove = result.moves;
    // On a time level the player's next swap comes `pace` seconds after this one.
    const double spent = director.getTotalTime() - before;
    if (!stuck && !s.outcome.finished && isTimeLevel(s) && spent < options.pace) {
      director.advanceUntil([&] { return s.outcome.finished; }, options.pace - spent);
      stuck = !waitForTurn(s, kMoveLimit);
    }
  }
  if (!stuck && !s.outcome.finished)
    stuck = !director.advanceUntil([&] { return s.outcome.finished; }, kEndLimit);
  result.won = s.outcome.finished && s.outcome.levelWon;
  result.score = s.goals.score;
  result.stars = s.getStars();
  result.ending = endingOf(s, stuck);
  director.setClock(clockBefore);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace calibration
