// BoardSnapshot: a game screen at rest — its pieces, cells, goal counters and the random source —
// taken and put back in place, so a bot can play a trial swap with the game's own code and undo it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/GameScene.h"

class BoardSnapshot {
 public:
  // The screen as it stands; it should be at rest (no piece moving, no effect waiting).
  static BoardSnapshot take(const GameScene& screen);
  // Puts the screen back as it was taken: every action and timed effect started since is stopped,
  // pieces added since go, pieces changed or gone are made again, counters and the random source
  // return. Pieces unchanged since are kept (so a cheap restore after a short trial).
  void restore(GameScene& screen) const;

 private:
  // The steps of restore: the nodes a trial added (effects, banners, popups, pieces off the board)
  // go; the pieces, the cells and their ice, the counters come back; nothing stays in flight.
  void removeTrialNodes(GameScene& screen) const;
  void restorePieces(GameScene& screen) const;
  void restoreCells(GameScene& screen) const;
  void restoreCounters(GameScene& screen) const;
  static void clearInFlight(GameScene& screen);

  struct Piece {
    int type = 0;
    int power = 0;
    int state = 0;
    int countDown = -1;
    bool present = false;
  };
  // The counters a turn changes; copied as a whole.
  struct Counters {
    GoalProgress goals;  // moves, time, ice, fruit, score, counts, targets (GoalProgress::resumeFrom)
    TurnState turn;      // the move lock and the turn's counters (TurnState::resumeFrom)
    int dlCountDown, propType;
    LevelOutcome outcome;  // bonus, end sequence, result (LevelOutcome::resumeFrom)
    bool lossBooked;
  };

  std::array<Piece, GameScene::kCellCount> m_pieces{};
  std::array<int, GameScene::kCellCount> m_cellMask{};
  std::array<uint32_t, GameScene::kCellCount> m_iceTiles{};
  std::vector<const engine::Node*> m_topChildren;  // of topLayer and the screen; compared only, never read
  Counters m_counters{};
  uint64_t m_random = 0;
};
