// Soak: long random play over many levels, the board's invariants checked after every settled move.
// Each game is the autoplay bot's game of that level and seed (`lumora-tool autoplay LEVEL --seed S`
// plays the same moves), so a fault found here can be replayed and watched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace runners {

struct SoakOptions {
  std::vector<int> levels;
  std::vector<uint32_t> seeds{1};
  // A game longer than this many moves is cut short (no level has nearly as many).
  int movesPerGame = 500;
  // Virtual seconds a move may take to come to rest before that counts as a fault.
  double restLimitSeconds = 120;
};

// One broken invariant, where it broke.
struct SoakFault {
  int level = 0;
  uint32_t seed = 0;
  int move = 0;  // 1 for the first move; 0 for the board before any move
  std::string what;
};

// How one game went.
struct SoakGame {
  std::vector<SoakFault> faults;
  int level = 0;
  uint32_t seed = 0;
  bool built = false;
  int moves = 0;
  int score = 0;
  bool won = false;
  bool finished = false;   // the level was decided
  bool stuck = false;      // a board at rest offered no valid swap
};

struct SoakReport {
  int games = 0;
  long moves = 0;
  int wins = 0;
  int unbuilt = 0;
  int stuck = 0;
  std::vector<SoakFault> faults;
};

// Plays one game per level and seed. The engine, the assets, the writable path and the host transport
// must be set up (as the tool does); `onGame` (may be empty) hears of each game as it ends.
SoakReport runSoak(const SoakOptions& options, const std::function<void(const SoakGame&)>& onGame = {});

// Plays and checks one game.
SoakGame soakOneGame(int level, uint32_t seed, const SoakOptions& options);

}  // namespace runners
