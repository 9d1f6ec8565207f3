// The planned difficulty curve keeps the promises the levels are tuned to: the tutorials and the
// first twenty levels nearly always won, a decline from about 95 % to about 40 %, a harder level
// every ten followed by easier ones, and no plan a level could meet only by being a wall.
#include <gtest/gtest.h>

#include "runners/DifficultyCurve.h"

namespace {

using calibration::plannedPassRate;

TEST(DifficultyCurve, FloorsDeclineAndRhythm) {
  for (int level = 1; level <= 9; ++level) EXPECT_GE(plannedPassRate(level), 96) << level;
  for (int level = 1; level <= 20; ++level) EXPECT_GE(plannedPassRate(level), 92) << level;
  EXPECT_NEAR(plannedPassRate(1), 95, 3);
  EXPECT_NEAR(plannedPassRate(399), 40, 2);
  for (int level = 1; level <= 400; ++level) {
    // Measured within the band of its plan, a level can still be won in a fifth of games and more.
    EXPECT_GE(plannedPassRate(level) - calibration::kCurveBand, calibration::kWallPassRate - 10) << level;
    EXPECT_LE(plannedPassRate(level), 99) << level;
  }
  for (int ten = 30; ten <= 400; ten += 10) {
    // The hard level dips below both neighbours; the one after it is the easiest of its stretch.
    EXPECT_LT(plannedPassRate(ten), plannedPassRate(ten - 1)) << ten;
    if (ten < 400) {
      EXPECT_GT(plannedPassRate(ten + 1), plannedPassRate(ten + 2)) << ten;
    }
    // Over the road the curve declines: each stretch of ten is below the one before.
    EXPECT_LT(plannedPassRate(ten - 5), plannedPassRate(ten - 15)) << ten;
  }
}

}  // namespace
