// MoveCheckpoints: watches the running game screen step by step and takes a checkpoint each time its
// board comes to rest after a move (the move lock let go), the same way when recording and replaying.
#pragma once

#include <cstdint>
#include <optional>

#include "board/GameScene.h"
#include "engine/Ref.h"
#include "runners/ReplayFile.h"

class MoveCheckpoints {
 public:
  // Called after every game step; the checkpoint of a move that settled in this step, if one did.
  std::optional<replay::Checkpoint> afterStep(int64_t frame);
  // Checkpoints taken so far.
  int taken() const { return m_taken; }

  // The game screen of the running scene, or null.
  static GameScene* runningGame();
  // The board as a checkpoint holds it now.
  static replay::Checkpoint describe(const GameScene& game, int64_t frame, int move);

 private:
  engine::WeakPtr<GameScene> m_screen;  // weak: a new screen at the old one's address is still new
  bool m_wasBusy = false;
  int m_taken = 0;
};
