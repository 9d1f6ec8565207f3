// CurveCheck: every comparison with the plan goes through outsideBand and faultsOf, so a level is
// outside the band for the plot exactly when it is for the check; pass rates are taken from wins and
// games, never from a rounded share.
#include "runners/CurveCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "runners/CalibrationTally.h"
#include "runners/DifficultyCurve.h"

namespace calibration {

// Holds calibration figures against the planned difficulty curve. The figures come either from
// tallies through figuresOf or from CSV text through parseCalibrationCsv, and both lead to the
// same LevelFigures. judgeCurve turns the greedy ones into a verdict per level with totals, while
// decadeTable averages greedy and random ones over stretches of ten levels. Rates here are
// percentages from 0 to 100, unlike the shares from 0 to 1 in the tally, and a level without games
// has a rate of 0.
double LevelFigures::passPercent() const { return games > 0 ? 100.0 * wins / games : 0; }

LevelFigures figuresOf(const LevelTally& tally) {
  return {tally.level,  tally.goal, tally.policy, static_cast<int>(tally.games.size()),
          tally.wins(), tally.endings(Ending::Shuffles)};
}

// The comparison is strict, so a rate exactly kCurveBand away from the plan is still inside.
bool outsideBand(int level, double passPercent) {
  return std::abs(passPercent - plannedPassRate(level)) > kCurveBand;
}

// Each fault is its own bit, so one level can carry several at once, such as a wall that is also
// outside the band.
unsigned faultsOf(const LevelFigures& greedy) {
  const double rate = greedy.passPercent();
  unsigned faults = 0;
  if (rate < kWallPassRate) faults |= kWall;
  if (outsideBand(greedy.level, rate)) faults |= kOutsideBand;
  if (greedy.level <= kLastTutorialLevel && rate < kTutorialMinPassRate) faults |= kUnderTutorialFloor;
  if (greedy.level <= kLastFirstLevel && rate < kFirstLevelsMinPassRate) faults |= kUnderFirstFloor;
  // Compared in percent: 2 games lost by shuffles out of 50 make 4. The check on games prevents a
  // division by zero.
  if (greedy.games > 0 && 100.0 * greedy.shuffles / greedy.games > kMaxStarvedShare) faults |= kStarved;
  return faults;
}

// Names come out in the order of the table, joined by a bare comma: kWall with kStarved gives
// "wall,starved over 3%", and no fault gives an empty string. The percentages are plain text and
// don't follow the constants.
std::string faultNames(unsigned faults) {
  static const std::pair<Fault, const char*> kNames[] = {{kWall, "wall"},
                                                          {kOutsideBand, "outside the band"},
                                                          {kUnderTutorialFloor, "tutorial under 95%"},
                                                          {kUnderFirstFloor, "first levels under 90%"},
                                                          {kStarved, "starved over 3%"}};
  std::string names;
  for (const auto& [fault, name] : kNames) {
    if (!(faults & fault)) continue;
    if (!names.empty()) names += ",";
    names += name;
  }
  return names;
}

std::string CurveVerdict::headline() const {
  char text[160];
  std::snprintf(text, sizeof text, "%d walls under 20%%, %d outside the band, %d under their floors, %d starved", walls,
                outsideBand, underFloors, starved);
  return text;
}

// Random figures are skipped. A level with several faults adds to several totals, so the totals
// can sum to more than the number of levels.
CurveVerdict judgeCurve(const std::vector<LevelFigures>& figures) {
  CurveVerdict verdict;
  for (const LevelFigures& f : figures) {
    if (f.policy != Policy::Greedy) continue;
    const unsigned faults = faultsOf(f);
    verdict.levels.push_back({f, plannedPassRate(f.level), faults});
    verdict.walls += (faults & kWall) != 0;
    verdict.outsideBand += (faults & kOutsideBand) != 0;
    // Both floors are tested together, so a level under both counts once.
    verdict.underFloors += (faults & (kUnderTutorialFloor | kUnderFirstFloor)) != 0;
    verdict.starved += (faults & kStarved) != 0;
  }
  return verdict;
}

namespace {

// Sums of one stretch of ten levels.
struct Stretch {
  int levels = 0, randomLevels = 0, walls = 0, outside = 0, shuffles = 0;
  double planned = 0, greedy = 0, random = 0;
};

}  // namespace

std::string decadeTable(const std::vector<LevelFigures>& figures) {
  std::map<int, Stretch> stretches;
  for (const LevelFigures& f : figures) {
    // Levels 1 to 10 fall in stretch 0 and 11 to 20 in stretch 1; the map keeps the stretches in
    // ascending order for the table.
    Stretch& s = stretches[(f.level - 1) / 10];
    // Random figures feed only the random average; walls, band and shuffles are counted from
    // greedy play.
    if (f.policy == Policy::Random) {
      ++s.randomLevels;
      s.random += f.passPercent();
      continue;
    }
    const unsigned faults = faultsOf(f);
    ++s.levels;
    s.planned += plannedPassRate(f.level);
    s.greedy += f.passPercent();
    s.walls += (faults & kWall) != 0;
    s.outside += (faults & kOutsideBand) != 0;
    s.shuffles += f.shuffles;
  }
  std::ostringstream table;
  table << "| levels | planned | greedy | random | walls | outside the band | greedy games lost by shuffles |\n"
        << "|---|---|---|---|---|---|---|\n";
  char row[160];
  for (const auto& [index, s] : stretches) {
    // A stretch with only random figures gets no line, and the averages below never divide by
    // zero.
    if (s.levels == 0) continue;
    char random[16] = "-";
    if (s.randomLevels) std::snprintf(random, sizeof random, "%.0f", s.random / s.randomLevels);
    // The averages weigh each level alike, however many games it had.
    std::snprintf(row, sizeof row, "| %d-%d | %.0f | %.0f | %s | %d | %d | %d |\n", index * 10 + 1, index * 10 + 10,
                  s.planned / s.levels, s.greedy / s.levels, random, s.walls, s.outside, s.shuffles);
    table << row;
  }
  return table.str();
}

namespace {

// A whole non-negative number of at most nine digits.
bool readCount(const std::string& field, int& out) {
  // Nine digits at most fit an int, so atoi can't overflow; signs, spaces and decimal points are
  // refused.
  if (field.empty() || field.size() > 9 || field.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::atoi(field.c_str());
  return true;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream parts(line);
  for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
  // getline yields no field after a trailing comma, so "a,b," would count as two fields instead of
  // three without this.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// One data row; false with the reason when it is not one the calibration writes.
bool readRow(const std::vector<std::string>& fields, LevelFigures& f, std::string& reason) {
  constexpr size_t kColumns = 19, kLevel = 0, kGoal = 1, kPolicy = 2, kGames = 3, kWins = 4, kShuffles = 17;
  if (fields.size() != kColumns) {
    reason = "has " + std::to_string(fields.size()) + " fields, not 19";
    return false;
  }
  if (!readCount(fields[kLevel], f.level) || f.level < 1 || !readCount(fields[kGoal], f.goal) ||
      !readCount(fields[kGames], f.games) || !readCount(fields[kWins], f.wins) ||
      !readCount(fields[kShuffles], f.shuffles)) {
    reason = "has a field that is not a count";
    return false;
  }
  if (fields[kPolicy] == policyName(Policy::Greedy)) {
    f.policy = Policy::Greedy;
  } else if (fields[kPolicy] == policyName(Policy::Random)) {
    f.policy = Policy::Random;
  } else {
    reason = "has an unknown policy '" + fields[kPolicy] + "'";
    return false;
  }
  // Keeps the pass rate and the shuffle share from exceeding 100 percent.
  if (f.wins > f.games || f.shuffles > f.games) {
    reason = "counts more wins or shuffle losses than games";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<LevelFigures>> parseCalibrationCsv(const std::string& text, std::string& error) {
  std::stringstream lines(text);
  std::string line;
  auto next = [&]() -> bool {
    if (!std::getline(lines, line)) return false;
    // Drops the carriage return of CRLF line ends, which would otherwise make the header
    // comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next() || line != kCsvHeader) {
    error = "line 1 is not the calibration header";
    return std::nullopt;
  }
  std::vector<LevelFigures> rows;
  // Blank lines are skipped but still counted, so the number in an error matches the line in the
  // text.
  for (int number = 2; next(); ++number) {
    if (line.empty()) continue;
    LevelFigures f;
    std::string reason;
    // One bad row rejects the whole text; a header alone gives an empty list, not an error.
    if (!readRow(splitFields(line), f, reason)) {
      error = "line " + std::to_string(number) + " " + reason;
      return std::nullopt;
    }
    rows.push_back(f);
  }
  return rows;
}

}  // namespace calibration
