// WallClock: device time unless a fixed second has been set.
#include "progress/WallClock.h"

#include <ctime>
#include <optional>

namespace {
// Gives seconds from the device clock until a fixed value is stored in the one optional held here.
std::optional<int64_t>& fixedNow() {
  static std::optional<int64_t> value;
  return value;
}
}  // namespace

int64_t WallClock::now() {
  if (fixedNow()) return *fixedNow();
  return static_cast<int64_t>(std::time(nullptr));
}

void WallClock::setNow(int64_t seconds) { fixedNow() = seconds; }

// Called on the device clock, this also freezes time at the current second plus the delta.
void WallClock::advance(int64_t seconds) { fixedNow() = now() + seconds; }

void WallClock::clearNow() { fixedNow().reset(); }

bool WallClock::isFixed() { return fixedNow().has_value(); }
