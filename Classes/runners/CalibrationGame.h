// CalibrationGame: one game of a level played headless to its end by a bot (greedy or random), on
// the event-jumping clock, with what the calibration counts: won, moves, stars, how it ended and the
// move on which the goal was first met.
#pragma once

#include <cstdint>
#include <string>

class GameScene;

namespace calibration {

enum class Policy { Greedy, Random };
// How a game ended: the goal met, out of moves, out of time, a time bomb gone off, five failed
// searches for a move in a row, or a bot that could not go on (no valid swap, a board never at rest).
enum class Ending { Goal, Moves, Time, TimeBomb, Shuffles, Stuck };

const char* policyName(Policy policy);
const char* endingName(Ending ending);

struct GameOptions {
  Policy policy = Policy::Greedy;
  uint64_t seed = 1;   // the bot's choices and its trials' refills (the level's own seed is set apart)
  double pace = 3.0;   // game seconds per move on time levels, cascades included
  int trials = 8;      // the greedy policy's trial swaps per move
};

struct GameResult {
  bool won = false;
  int moves = 0;       // swaps played
  int stars = 0;
  int score = 0;
  Ending ending = Ending::Stuck;
  int goalMove = -1;   // after which move the level would have been won had it ended then; -1 never
  double seconds = 0;  // wall-clock time of the game
};

// Plays the screen's level from its intro to the decided end. The screen must be running in the
// director (headless, no renderer); it is left decided.
GameResult playGame(GameScene& screen, const GameOptions& options);

}  // namespace calibration
