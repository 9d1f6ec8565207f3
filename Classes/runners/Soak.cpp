// Soak: the autoplay bot's games, one per level and seed, with InvariantWatch after every move.
#include "runners/Soak.h"

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "runners/AutoPlay.h"
#include "runners/BoardInvariants.h"

namespace runners {
namespace {

// The level's screen inside its scene, or null when the level cannot be built.
GameScene* screenOf(const engine::RefPtr<engine::Scene>& scene) {
  if (!scene || scene->getChildren().empty()) return nullptr;
  auto* screen = dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  return screen && screen->map.tileMap ? screen : nullptr;
}

// Files what a check found under the game and the move.
class FaultLog {
 public:
  explicit FaultLog(SoakGame& game) : m_game(game) {}
  void add(int move, std::vector<std::string> found) {
    for (std::string& what : found) m_game.faults.push_back({m_game.level, m_game.seed, move, std::move(what)});
  }

 private:
  SoakGame& m_game;
};

// Random valid swaps until the level is decided, the board offers none or the game is too long.
void playMoves(GameScene& screen, const SoakOptions& options, SoakGame& game, FaultLog& log) {
  InvariantWatch watch(screen);
  log.add(0, InvariantWatch::checkCells(screen));
  autoplay::Picker picker(game.seed);
  while (game.moves < options.movesPerGame && !screen.outcome.finished && !screen.outcome.isFinish) {
    const std::vector<autoplay::Swap> swaps = autoplay::validSwaps(screen);
    if (swaps.empty()) {
      game.stuck = true;
      return;
    }
    const bool rested = autoplay::playSwap(screen, swaps[picker.pick(swaps.size())], options.restLimitSeconds);
    ++game.moves;
    log.add(game.moves, watch.check(screen, rested));
    if (!rested) return;
  }
}

// The end of the level (its bonus, its banner, the popup) plays on until nothing moves; the board it
// leaves is checked once more.
void playToTheEnd(GameScene& screen, const SoakOptions& options, SoakGame& game, FaultLog& log) {
  engine::Director& director = engine::Director::getInstance();
  director.advanceUntil([&director] { return director.isAtRest(); }, options.restLimitSeconds);
  log.add(game.moves, InvariantWatch::checkCells(screen));
  log.add(game.moves, InvariantWatch::checkGoalCounters(screen));
}

}  // namespace

SoakGame soakOneGame(int level, uint32_t seed, const SoakOptions& options) {
  SoakGame game;
  game.level = level;
  game.seed = seed;
  FaultLog log(game);
  // The same set-up as the autoplay bot's, so `lumora-tool autoplay LEVEL --seed S` replays the game.
  RandomSource::setFixedSeed(seed);
  GameData::getInstance()->setMaxLevel(level);
  engine::Director& director = engine::Director::getInstance();
  {
    const engine::RefPtr<engine::Scene> scene = GameScene::createScene(level);
    GameScene* screen = screenOf(scene);
    if (screen) {
      game.built = true;
      director.runWithScene(scene.get());
      director.advanceUntil([screen, &director] { return screen->turn.hasShowIn && director.isAtRest(); },
                            30);
      playMoves(*screen, options, game, log);
      playToTheEnd(*screen, options, game, log);
      game.score = screen->goals.score;
      game.won = screen->outcome.levelWon;
      game.finished = screen->outcome.finished;
    }
  }
  director.reset();
  return game;
}

SoakReport runSoak(const SoakOptions& options, const std::function<void(const SoakGame&)>& onGame) {
  SoakReport report;
  for (const int level : options.levels) {
    for (const uint32_t seed : options.seeds) {
      const SoakGame game = soakOneGame(level, seed, options);
      report.faults.insert(report.faults.end(), game.faults.begin(), game.faults.end());
      ++report.games;
      report.moves += game.moves;
      report.wins += game.won ? 1 : 0;
      report.unbuilt += game.built ? 0 : 1;
      report.stuck += game.stuck ? 1 : 0;
      if (onGame) onGame(game);
    }
  }
  return report;
}

}  // namespace runners
