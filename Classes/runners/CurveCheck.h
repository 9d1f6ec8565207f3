// CurveCheck: the calibration's verdict on the levels — walls, levels outside the planned curve's
// band, first levels under their floors, boards that starved — decided in one place, for the plot's
// title, `lumora-tool curve --check` and the per-ten-level table alike. It reads the calibration CSV
// back as well, so a committed CSV is judged by the same code that drew its plot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runners/CalibrationGame.h"

namespace calibration {

struct LevelTally;

// The figures a verdict needs of one level under one policy (a CSV row or a tally).
struct LevelFigures {
  int level = 0;
  int goal = 0;
  Policy policy = Policy::Greedy;
  int games = 0;
  int wins = 0;
  int shuffles = 0;  // games lost by five failed searches for a move

  double passPercent() const;  // 0 when no game was played
};

LevelFigures figuresOf(const LevelTally& tally);

// The faults a level's greedy figures can show, as bits.
enum Fault : unsigned {
  kWall = 1u << 0,              // won in under 20 % of games
  kOutsideBand = 1u << 1,       // more than 15 points from its planned pass rate
  kUnderTutorialFloor = 1u << 2,  // a tutorial level (1-9) won in under 95 %
  kUnderFirstFloor = 1u << 3,     // one of levels 1-20 won in under 90 %
  kStarved = 1u << 4,             // more than 3 % of games lost by five failed searches
};

// True when `passPercent` stands more than the band (15 points) from the level's planned value.
bool outsideBand(int level, double passPercent);

// The faults of one level's greedy figures (0 when it meets every aim).
unsigned faultsOf(const LevelFigures& greedy);

// Names of the faults in `faults`, comma separated ("wall,outside the band").
std::string faultNames(unsigned faults);

struct CurveVerdict {
  struct Level {
    LevelFigures greedy;
    double planned = 0;
    unsigned faults = 0;
  };
  std::vector<Level> levels;  // every level with greedy figures, in the order given
  int walls = 0, outsideBand = 0, underFloors = 0, starved = 0;

  bool passes() const { return walls + outsideBand + underFloors + starved == 0; }
  // "2 walls under 20%, 1 outside the band" — the plot's title and the check's summary.
  std::string headline() const;
};

// Judges the greedy rows of `figures` (other policies are left out).
CurveVerdict judgeCurve(const std::vector<LevelFigures>& figures);

// The per-ten-level table (Markdown): planned, greedy and random pass rates (means in percent), walls,
// levels outside the band and games lost by shuffles of each stretch of ten levels.
std::string decadeTable(const std::vector<LevelFigures>& figures);

// The rows of a calibration CSV (the header `lumora-tool calibrate` writes); nullopt with the reason
// in `error` for anything else.
std::optional<std::vector<LevelFigures>> parseCalibrationCsv(const std::string& text, std::string& error);

}  // namespace calibration
