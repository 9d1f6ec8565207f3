// MoveCheckpoints: a settled move is the move lock going from held to free on one screen.
#include "runners/MoveCheckpoints.h"

#include "engine/Director.h"
#include "runners/BoardScenario.h"

// Compares the move lock of the running scene's game screen with its state one step earlier; the
// step in which it falls free yields a numbered snapshot of the level, the board hash, the score
// and what is left of steps and time.
GameScene* MoveCheckpoints::runningGame() {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene) return nullptr;
  for (const engine::RefPtr<engine::Node>& child : scene->getChildren()) {
    if (auto* game = dynamic_cast<GameScene*>(child.get())) return game;
  }
  return nullptr;
}

replay::Checkpoint MoveCheckpoints::describe(const GameScene& game, int64_t frame, int move) {
  replay::Checkpoint c;
  c.frame = frame;
  c.move = move;
  c.level = game.getLevel();
  c.boardHash = boardHash(game);
  c.score = game.goals.score;
  c.leftStep = game.goals.leftStep;
  c.leftTime = game.goals.lefttime;
  return c;
}

std::optional<replay::Checkpoint> MoveCheckpoints::afterStep(int64_t frame) {
  GameScene* game = runningGame();
  if (game != m_screen.get()) {
    m_screen = game;
    // A new screen starts as not busy, so a lock held on the screen before it cannot count as a
    // move settling here.
    m_wasBusy = false;
  }
  if (!game) return std::nullopt;
  const bool busy = game->turn.poping;
  const bool settled = m_wasBusy && !busy;
  m_wasBusy = busy;
  if (!settled) return std::nullopt;
  return describe(*game, frame, ++m_taken);
}
