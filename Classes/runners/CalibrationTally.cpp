// CalibrationTally: shares are written with three decimals, seconds with two; a game that got stuck
// counts as lost and under none of the endings' columns.
#include "runners/CalibrationTally.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calibration {

// Sums up a level's games as one CSV row. csvRow calls the other methods, and each works its
// figure out afresh from the games vector, so nothing is cached and games can be added at any
// time. parseCalibrationCsv compares this header as a whole and readRow finds its columns by
// position, so a change of columns has to be made here, in csvRow and in readRow together.
const char* const kCsvHeader =
    "level,goal,policy,games,wins,pass_rate,ci_low,ci_high,median_moves,stars0,stars1,stars2,stars3,ends_goal,"
    "ends_moves,ends_time,ends_timebomb,ends_shuffles,seconds";

// With no games the interval is the whole range 0 to 1, which also avoids dividing by zero. Ten
// wins in ten games give about 0.722 to 1. The clamp keeps rounding from pushing an end outside
// the range.
Interval wilsonInterval(int wins, int games) {
  if (games <= 0) return {0, 1};
  constexpr double z = 1.959963984540054;
  const double n = games;
  const double p = static_cast<double>(wins) / n;
  const double denominator = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / denominator;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

int LevelTally::wins() const {
  return static_cast<int>(std::count_if(games.begin(), games.end(), [](const GameResult& g) { return g.won; }));
}

double LevelTally::passRate() const { return games.empty() ? 0 : static_cast<double>(wins()) / games.size(); }

// Sorts a copy, so the games keep their order. An even count averages the two middle values in
// whole numbers: 10 and 13 give 11.
int LevelTally::medianMoves() const {
  if (games.empty()) return 0;
  std::vector<int> moves;
  for (const GameResult& g : games) moves.push_back(g.moves);
  std::sort(moves.begin(), moves.end());
  const size_t n = moves.size();
  return n % 2 ? moves[n / 2] : (moves[n / 2 - 1] + moves[n / 2]) / 2;
}

int LevelTally::endings(Ending ending) const {
  return static_cast<int>(
      std::count_if(games.begin(), games.end(), [ending](const GameResult& g) { return g.ending == ending; }));
}

int LevelTally::stars(int count) const {
  return static_cast<int>(
      std::count_if(games.begin(), games.end(), [count](const GameResult& g) { return g.stars == count; }));
}

double LevelTally::seconds() const {
  double total = 0;
  for (const GameResult& g : games) total += g.seconds;
  return total;
}

std::string LevelTally::csvRow() const {
  const Interval ci = wilsonInterval(wins(), static_cast<int>(games.size()));
  char row[256];
  std::snprintf(row, sizeof row, "%d,%d,%s,%zu,%d,%.3f,%.3f,%.3f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.2f", level, goal,
                policyName(policy), games.size(), wins(), passRate(), ci.low, ci.high, medianMoves(), stars(0),
                stars(1), stars(2), stars(3), endings(Ending::Goal), endings(Ending::Moves), endings(Ending::Time),
                endings(Ending::TimeBomb), endings(Ending::Shuffles), seconds());
  return row;
}

}  // namespace calibration
