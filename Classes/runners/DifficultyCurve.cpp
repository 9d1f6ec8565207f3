// DifficultyCurve: a power-law decline for the long road, a ten-level saw tooth for its rhythm
// (levels 10, 20, 30 ... the hard ones, the three after them a rest), and floors for the first levels
// where players learn the game.
#include "runners/DifficultyCurve.h"

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

constexpr int kLastLevel = 400;
constexpr double kStart = 95;
constexpr double kEnd = 40;
constexpr double kDeclineShape = 1.1;  // a little flatter at the start, where the rules are new
constexpr double kToothStart = 4;      // the hard level's dip at level 1 ...
constexpr double kToothEnd = 10;       // ... and at level 400
constexpr double kTutorialFloor = 96;  // levels 1-9 teach the rules
constexpr double kFirstLevelsFloor = 92;  // levels 1-20

}  // namespace

double plannedPassRate(int level) {
  const int l = std::clamp(level, 1, kLastLevel);
  const double t = static_cast<double>(l - 1) / (kLastLevel - 1);
  const double base = kStart - (kStart - kEnd) * std::pow(t, kDeclineShape);
  const double tooth = kToothStart + (kToothEnd - kToothStart) * t;
  // Level 10, 20, ... dips; the three after it climb back down to the line.
  static constexpr double kShape[10] = {-1.0, 0.6, 0.4, 0.2, 0, 0, 0, 0, 0, 0};
  double planned = base + tooth * kShape[l % 10];
  if (l <= 9) planned = std::max(planned, kTutorialFloor);
  if (l <= 20) planned = std::max(planned, kFirstLevelsFloor);
  return std::min(planned, 99.0);
}

}  // namespace calibration
