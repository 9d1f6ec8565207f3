// BoardInvariants: what must hold on a game screen whenever its board has settled after a move —
// one piece per cell at most, pieces only on cells of the board's shape, a score that never falls,
// moves that only run down, goal counters (and the clock) never below zero, the move lock free at rest.
// The soak checks them after every move of its random games; tests check them too.
#pragma once

#include <array>
#include <string>
#include <vector>

class GameScene;

namespace runners {

// The counters one settled board is compared against at the next.
struct PlayCounters {
  int score = 0;
  int movesLeft = 0;
};

// Remembers the last settled board of one game and checks each new one against it.
class InvariantWatch {
 public:
  // Starts watching a screen whose level is ready for its first move.
  explicit InvariantWatch(const GameScene& screen);

  // Checks the board after a move. `atRest` says whether the move came to rest (the lock must then be
  // free). On a move that decided the level the counters are checked, the cells not (they may still
  // be moving). One line per fault found, none when all hold.
  std::vector<std::string> check(const GameScene& screen, bool atRest);

  // Checks the cells alone: pieces and the cells they claim, the shape, the layer of pieces.
  static std::vector<std::string> checkCells(const GameScene& screen);
  // Checks that no goal counter has gone below zero.
  static std::vector<std::string> checkGoalCounters(const GameScene& screen);

 private:
  PlayCounters m_last;
};

// The counters of a screen as they are now.
PlayCounters countersOf(const GameScene& screen);

}  // namespace runners
