// GuidePlacement: the free stretches of the screen's height and the nearest fit in them.
#include "board/GuidePlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace guideplacement {

namespace {

// The parts of `within` that none of `taken` covers, lowest first.
std::vector<Span> freeStretches(Span within, std::vector<Span> taken) {
  std::sort(taken.begin(), taken.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
  std::vector<Span> stretches;
  float from = within.low;
  for (const Span& part : taken) {
    if (part.high <= from || part.low >= within.high) continue;
    if (part.low > from) stretches.push_back({from, part.low});
    from = std::max(from, part.high);
  }
  if (from < within.high) stretches.push_back({from, within.high});
  return stretches;
}

// The centre nearest `wanted` at which a piece `height` tall fits in one of the stretches with a gap
// on both sides; nothing when none is long enough.
std::optional<float> nearestFit(const std::vector<Span>& stretches, float height, float wanted) {
  std::optional<float> best;
  for (const Span& stretch : stretches) {
    if (stretch.length() < height + 2 * kGap) continue;
    const float centre =
        std::clamp(wanted, stretch.low + kGap + height / 2, stretch.high - kGap - height / 2);
    if (!best || std::fabs(centre - wanted) < std::fabs(*best - wanted)) best = centre;
  }
  return best;
}

// Between the bars first; then down over the booster bar as well (never over the top bar); when
// nothing fits, the usual place.
float fitAvoiding(const Screen& screen, const std::vector<Span>& taken, float height, float wanted) {
  if (auto centre = nearestFit(freeStretches(screen.betweenBars, taken), height, wanted)) return *centre;
  if (auto centre = nearestFit(freeStretches({0, screen.betweenBars.high}, taken), height, wanted)) return *centre;
  return wanted;
}

Span around(float centre, float height) { return {centre - height / 2, centre + height / 2}; }

}  // namespace

Placement place(const Screen& screen) {
  if (!screen.window) return {screen.height / 2, kTipFromEdge};
  const Span window = *screen.window;
  const float boxWanted = screen.boxNearBottom ? screen.betweenBars.low + kGap + screen.boxHeight / 2
                                               : screen.betweenBars.high - kGap - screen.boxHeight / 2;
  const float box = fitAvoiding(screen, {window}, screen.boxHeight, boxWanted);
  const bool boxAbove = box > (window.low + window.high) / 2;
  const float tipWanted = boxAbove ? kTipFromEdge : screen.height - kTipFromEdge;
  // The tip shows only on a step without a hand; it keeps clear of the box as well as the window.
  const float tip = fitAvoiding(screen, {window, around(box, screen.boxHeight)}, screen.tipHeight, tipWanted);
  return {box, tip};
}

}  // namespace guideplacement
