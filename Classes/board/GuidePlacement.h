// GuidePlacement: where a tutorial step's text box and continue tip sit on the game screen.
//
// Heights only: the box and the tip are centred across the screen, so what matters is how high they
// sit. The box keeps clear of the top bar (moves, score, target) and of the window the step explains.
// It goes as near as it can to its usual place, against the bar on the side the step asks for, so it
// moves to the other side of the window when it does not fit there. Only when neither side fits
// between the bars does it reach down over the booster bar, which the darkening covers and which
// takes no touches while a step shows. The tip follows the same rules, away from the box.
#pragma once

#include <optional>

namespace guideplacement {

// A stretch of the screen's height, from low to high (design units, y up from the bottom).
struct Span {
  float low = 0;
  float high = 0;
  float length() const { return high - low; }
  bool overlaps(const Span& other) const { return low < other.high && other.low < high; }
  bool contains(const Span& other) const { return low <= other.low && other.high <= high; }
};

// What one step's placement depends on.
struct Screen {
  float height = 0;           // the whole screen's
  Span betweenBars;           // above the booster bar and below the top bar
  std::optional<Span> window; // the step's clear window, when it has one
  float boxHeight = 0;
  float tipHeight = 0;
  bool boxNearBottom = false; // the step asks for the box near the bottom
};

// The heights of the box's and the tip's centres.
struct Placement {
  float boxCentre = 0;
  float tipCentre = 0;
};

// The gap the box and the tip keep to the bars, to the window and to each other.
inline constexpr float kGap = 4;
// The tip's usual centre: this far from the bottom of the screen, or from its top when the box is low.
inline constexpr float kTipFromEdge = 150;

// Where the box and the tip of a step go on `screen`.
Placement place(const Screen& screen);

}  // namespace guideplacement
