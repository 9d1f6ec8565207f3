// GreedyPolicy: the calibration bot's greedy player. At each move it plays the most promising valid
// swaps with the game's own code on a snapshot of the board at rest, each trial drawing its refills
// from the game's random source reseeded for the trial, measures how far each took the level toward
// its goal, puts the board back and answers the best.
#pragma once

#include <cstdint>

#include "runners/AutoPlay.h"

class GameScene;

namespace calibration {

// How far the level stands toward its goal, in points: goal cells cleared, fruit brought down,
// targets collected (or the score on score and time levels), specials on the board, less the dangers
// (time bombs about to go off, chocolate); a won level is worth more than anything, a lost one less.
double goalProgress(const GameScene& screen);

// A cheap first look at a swap without playing it: pairs of specials and colour bombs first, then
// longer lines, lines over goal cells and lines low on the board (longer cascades).
double staticScore(const GameScene& screen, const autoplay::Swap& swap);

struct GreedyOptions {
  int trials = 8;  // swaps played on the snapshot at each move, the best by staticScore
};

// The swap to play on a board at rest (valid swaps only); `trialSeed` seeds every trial's refills, the
// same for each candidate so that they are compared on the same refills. The screen, its counters and
// the random source are as before the call. Time levels' clock is held during the trials.
autoplay::Swap chooseGreedy(GameScene& screen, uint64_t trialSeed, const GreedyOptions& options = {});

}  // namespace calibration
