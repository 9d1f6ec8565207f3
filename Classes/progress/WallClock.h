// WallClock: the one source of wall-clock seconds for lives and check-ins, settable in tests.
#pragma once

#include <cstdint>
#include <functional>

class WallClock {
 public:
  // Seconds since the epoch: the device clock, or the time a test has set.
  static int64_t now();
  // Fixes "now" to the given second until clearNow(); tests and tools only.
  static void setNow(int64_t seconds);
  // Moves a fixed "now" forward (or back, with a negative delta).
  static void advance(int64_t seconds);
  // Returns to the device clock.
  static void clearNow();
  // Whether a fixed time is in force.
  static bool isFixed();
};
