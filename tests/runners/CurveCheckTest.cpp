// The calibration's verdict: one definition of a wall, of a level outside the band, of the first
// levels' floors and of a starved board, whether the figures come from a run's tallies or from the CSV
// it wrote; and the CSV read back whole or refused with the line at fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runners/CalibrationTally.h"
#include "runners/CurveCheck.h"
#include "runners/DifficultyCurve.h"

namespace {

using calibration::LevelFigures;
using calibration::Policy;

LevelFigures greedy(int level, int wins, int games = 40, int shuffles = 0) {
  return {level, 2, Policy::Greedy, games, wins, shuffles};
}

// The cases stand in pairs on either side of a limit. At level 400, 8 of 40 is exactly 20 % and no
// wall, while 7 of 40 is 17.5 % and one. Level 5 needs 95 % (38 of 40) and level 15 needs 90 % (36
// of 40). A board counts as starved at 2 of 40 (5 %) but not at 3 of 100.
TEST(CurveCheck, FaultsOfALevelsGreedyFigures) {
  struct Case {
    LevelFigures figures;
    // Flags joined with |, since one level can have several faults. They are compared for
    // equality, so an unexpected extra flag fails the case too.
    unsigned faults;
    const char* why;
  };
  // Level 105 plans 82.47 %: 39 of 40 (97.5 %) stands 15.03 points above it, which a plan rounded to
  // 82.5 would hide; 38 of 40 stands 12.5 above.
  const Case cases[] = {
      {greedy(105, 39), calibration::kOutsideBand, "just over the band's top"},
      {greedy(105, 38), 0, "inside the band"},
      {greedy(300, 7), calibration::kWall | calibration::kOutsideBand, "a wall far under its plan"},
      {greedy(400, 8), 0, "a fifth of games is not a wall; 40 % plan"},
      {greedy(400, 7), calibration::kWall, "under a fifth"},
      {greedy(5, 37), calibration::kUnderTutorialFloor, "a tutorial level at 92.5 %"},
      {greedy(5, 38), 0, "a tutorial level at 95 %"},
      {greedy(15, 35), calibration::kUnderFirstFloor, "one of the first twenty at 87.5 %"},
      {greedy(15, 36), 0, "one of the first twenty at 90 %"},
      {greedy(319, 21, 40, 2), calibration::kStarved, "two of forty (5 %) starved"},
      {greedy(319, 21, 40, 1), 0, "one of forty (2.5 %) starved"},
      {greedy(319, 52, 100, 3), 0, "three of a hundred"},
      {greedy(319, 0, 0), calibration::kWall | calibration::kOutsideBand, "no games: nothing won"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calibration::faultsOf(c.figures), c.faults)
        << c.why << ": level " << c.figures.level << ", " << c.figures.wins << "/" << c.figures.games << " ("
        << calibration::faultNames(calibration::faultsOf(c.figures)) << ")";
  }
  // The band is 15 points wide on either side at level 200, so these values lie just outside it
  // below the plan and just inside it above.
  EXPECT_TRUE(calibration::outsideBand(200, calibration::plannedPassRate(200) - 15.01));
  EXPECT_FALSE(calibration::outsideBand(200, calibration::plannedPassRate(200) + 14.99));
}

TEST(CurveCheck, TheVerdictCountsGreedyRowsOnlyAndNamesItsCounts) {
  std::vector<LevelFigures> figures = {greedy(105, 39), greedy(106, 34), greedy(319, 21, 40, 2), greedy(320, 3)};
  // With no wins and every game lost to shuffles, this row would add a wall and a starved level if
  // it were judged. The four levels expected below show that it is left out.
  figures.push_back({106, 2, Policy::Random, 40, 0, 40});  // random play's figures judge nothing
  const calibration::CurveVerdict verdict = calibration::judgeCurve(figures);
  ASSERT_EQ(verdict.levels.size(), 4u);
  // Level 320 wins 3 of 40, which is 7.5 %, so it counts here and again among the levels outside
  // the band. The counts are of faults and may overlap.
  EXPECT_EQ(verdict.walls, 1);
  EXPECT_EQ(verdict.outsideBand, 2);  // 105 above, 320 (a wall) below
  EXPECT_EQ(verdict.starved, 1);
  EXPECT_EQ(verdict.underFloors, 0);
  EXPECT_FALSE(verdict.passes());
  EXPECT_EQ(verdict.headline(), "1 walls under 20%, 2 outside the band, 0 under their floors, 1 starved");
  // Level 106 at 34 of 40 is the one row above without a fault, so alone it gives a passing
  // verdict.
  EXPECT_TRUE(calibration::judgeCurve({greedy(106, 34)}).passes());
}

TEST(CurveCheck, TheCsvOfATallyReadsBackToTheSameFigures) {
  calibration::LevelTally tally;
  tally.level = 105;
  tally.goal = 1;
  tally.policy = Policy::Random;
  // Games 0 to 2 reach the goal, 3 to 5 run out of moves and 6 is lost to shuffles, which makes 3
  // wins and 1 shuffle loss out of 7.
  for (int g = 0; g < 7; ++g) {
    calibration::GameResult r;
    r.won = g < 3;
    r.ending = r.won ? calibration::Ending::Goal : (g == 6 ? calibration::Ending::Shuffles : calibration::Ending::Moves);
    tally.games.push_back(r);
  }
  // The header ends in a carriage return and line feed, and an empty line follows the row, so the
  // reader has to accept both.
  const std::string csv = std::string(calibration::kCsvHeader) + "\r\n" + tally.csvRow() + "\n\n";
  std::string error;
  const auto rows = calibration::parseCalibrationCsv(csv, error);
  // The result is empty on a refusal, so it must be checked before it is dereferenced below.
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 1u);
  const LevelFigures expected = calibration::figuresOf(tally);
  const LevelFigures& got = (*rows)[0];
  EXPECT_EQ(got.level, expected.level);
  EXPECT_EQ(got.goal, 1);
  EXPECT_EQ(got.policy, Policy::Random);
  EXPECT_EQ(got.games, 7);
  EXPECT_EQ(got.wins, 3);
  EXPECT_EQ(got.shuffles, 1);
}

TEST(CurveCheck, AMalformedCsvIsRefusedWithItsLine) {
  const std::string header = std::string(calibration::kCsvHeader) + "\n";
  // A valid row of 19 fields, from which the bad rows are made by adding, cutting or changing a
  // field.
  const std::string good = "12,2,greedy,40,30,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,0,3.10";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 1 is not the calibration header"},
      {"level,goal\n" + good, "line 1 is not the calibration header"},
      {header + good + ",7", "line 2 has 20 fields, not 19"},
      {header + good + "\n12,2,greedy,40", "line 3 has 4 fields, not 19"},
      {header + "12,2,best,40,30,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,0,3.10", "line 2 has an unknown policy 'best'"},
      {header + "12,2,greedy,40,-3,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,0,3.10", "line 2 has a field that is not a count"},
      {header + "0,2,greedy,40,30,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,0,3.10", "line 2 has a field that is not a count"},
      {header + "12,2,greedy,40,41,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,0,3.10",
       "line 2 counts more wins or shuffle losses than games"},
      {header + "12,2,greedy,40,30,0.750,0.598,0.858,20,10,10,10,10,30,10,0,0,99999999999,3.10",
       "line 2 has a field that is not a count"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(calibration::parseCalibrationCsv(c.text, error)) << c.text;
    // The message is compared whole, because it is what leads a reader to the faulty line.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Rates are averaged over the levels of a stretch: nine at 100 % and one at 90 % give 99. The last
// column counts games lost to shuffles, so the single one at level 12 shows although 1 of 40 is
// too few to call the level starved.
TEST(CurveCheck, TheTableSumsEachStretchOfTen) {
  std::vector<LevelFigures> figures;
  for (int level = 11; level <= 20; ++level) {
    figures.push_back(greedy(level, level == 20 ? 36 : 40, 40, level == 12 ? 1 : 0));
    figures.push_back({level, 2, Policy::Random, 40, 20, 0});
  }
  figures.push_back(greedy(25, 4));
  const std::string table = calibration::decadeTable(figures);
  // 11-20: nine levels at 100 %, one at 90 %; random at 50 %; 25 a wall outside.
  EXPECT_NE(table.find("| 11-20 | 94 | 99 | 50 | 0 | 0 | 1 |\n"), std::string::npos) << table;
  // Level 25 wins 4 of 40, so the rate is 10. It has no random games, and the table shows a dash
  // there instead of a 0 that would read as a result.
  EXPECT_NE(table.find("| 21-30 | 93 | 10 | - | 1 | 1 | 0 |\n"), std::string::npos) << table;
  // A stretch without any figures gets no row.
  EXPECT_EQ(table.find("1-10"), std::string::npos) << table;
}

}  // namespace
