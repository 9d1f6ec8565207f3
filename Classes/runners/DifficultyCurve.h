// DifficultyCurve: the planned share of games a level is won in, by level number — a smooth decline
// from about 95 % at level 1 to about 40 % at level 400, with a harder level every ten levels
// followed by easier ones. The calibration plots it and the level generator aims every level at it.
#pragma once

namespace calibration {

// How far a level's measured pass rate may stand from its planned value (points of 100).
constexpr double kCurveBand = 15;
// Below this a level is a wall (points of 100).
constexpr double kWallPassRate = 20;
// The tutorial levels (1-9) are to be won at least this often, levels 1-20 at least the second.
constexpr int kLastTutorialLevel = 9;
constexpr double kTutorialMinPassRate = 95;
constexpr int kLastFirstLevel = 20;
constexpr double kFirstLevelsMinPassRate = 90;
// At most this share of a level's games (percent) may end with the board starved of moves.
constexpr double kMaxStarvedShare = 3;

// The planned pass rate of a level in percent (levels 1..400; outside, the nearest end).
double plannedPassRate(int level);

}  // namespace calibration
