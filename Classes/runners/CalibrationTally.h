// CalibrationTally: the games of one level under one policy summed up — wins, the pass rate with its
// 95 % Wilson interval, the median moves, the stars and the endings — and written as one CSV row.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runners/CalibrationGame.h"

namespace calibration {

// The CSV's header line (no newline).
extern const char* const kCsvHeader;

// The 95 % Wilson score interval of `wins` in `games`, as shares in [0, 1].
struct Interval {
  double low = 0, high = 0;
};
Interval wilsonInterval(int wins, int games);

struct LevelTally {
  int level = 0;
  int goal = 0;  // the level's goal type
  Policy policy = Policy::Greedy;
  std::vector<GameResult> games;

  int wins() const;
  double passRate() const;  // share of games won, 0 when none played
  int medianMoves() const;  // over every game
  int endings(Ending ending) const;
  int stars(int count) const;  // games ending with that many stars (0..3)
  double seconds() const;      // the games' wall-clock time, summed
  // level,goal,policy,games,wins,pass_rate,ci_low,ci_high,median_moves,stars0..3,ends_goal,ends_moves,
  // ends_time,ends_timebomb,ends_shuffles,seconds (no newline).
  std::string csvRow() const;
};

}  // namespace calibration
