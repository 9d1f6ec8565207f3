// CalibratePlot: drawn on an SDL surface (lines, dots and filled bands by hand, labels with SDL_ttf in
// DejaVu Sans) and saved with SDL_image. Greedy games are filled dots in the goal's colour, random
// games hollow grey rings; a wall (under 20 % greedy) gets a red bar under the axis.
#include "CalibratePlot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "runners/DifficultyCurve.h"

namespace {

// The margins leave a plot area of 1340 by 620 pixels: 1600 - 70 - 190 across and 720 - 40 - 60
// down. The wide right margin holds the key, the bottom one the wall marks and level labels.
constexpr int kWidth = 1600, kHeight = 720;
constexpr int kLeft = 70, kRight = 190, kTop = 40, kBottom = 60;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Borrows the surface, which drawCalibrationPlot creates and frees. The two levels sit on the left
// and right edges of the plot area, so every shape placed through xOf and yOf shares one scale.
struct Canvas {
  SDL_Surface* surface;
  int firstLevel, lastLevel;

  int plotWidth() const { return kWidth - kLeft - kRight; }
  int plotHeight() const { return kHeight - kTop - kBottom; }
  // With levels 1 to 400, level 1 lands on x 70 and level 400 on 1410. The floor of 1 on the span
  // keeps the division defined when both levels are equal.
  int xOf(double level) const {
    const double span = std::max(1, lastLevel - firstLevel);
    return kLeft + static_cast<int>((level - firstLevel) / span * plotWidth());
  }
  // Pixel rows grow downwards, so the percentage is flipped: 100 % is row 40, 20 % is row 536 and
  // 0 % is row 660.
  int yOf(double percent) const { return kTop + static_cast<int>((100 - percent) / 100 * plotHeight()); }

  // SDL clips the rectangle to the surface, so callers may pass shapes that reach over its edge.
  // The pixels are overwritten, not blended.
  void fill(int x, int y, int w, int h, SDL_Color c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(surface, &r, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
  }
  // Tests each pixel of the enclosing square by squared distance. With radius 3 a full dot keeps
  // distances up to 9, and a hollow one drops those under 4, leaving the ring.
  void dot(int cx, int cy, int radius, SDL_Color c, bool hollow) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const int d = dx * dx + dy * dy;
        if (d > radius * radius || (hollow && d < (radius - 1) * (radius - 1))) continue;
        fill(cx + dx, cy + dy, 1, 1, c);
      }
    }
  }
  // Stamps a small square at each step. Taking one step more than the longer side leaves no gaps,
  // and keeps the divisor at 1 or more when both ends are the same point.
  void line(int x0, int y0, int x1, int y1, SDL_Color c, int thickness) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
      fill(x - thickness / 2, y - thickness / 2, thickness, thickness, c);
    }
  }
  // Without a font the label is skipped, so the plot still comes out, only unlabelled. y is the
  // top of the text, and centring applies to x alone.
  void text(TTF_Font* font, const char* s, int x, int y, SDL_Color c, bool centred = false) {
    if (!font) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(font, s, c);
    if (!t) return;
    SDL_Rect at{centred ? x - t->w / 2 : x, y, t->w, t->h};
    SDL_BlitSurface(t, nullptr, surface, &at);
    SDL_FreeSurface(t);
  }
};

SDL_Color goalColour(int goal) {
  switch (goal) {
    case 1: return {52, 101, 164, 255};   // score: blue
    case 2: return {0, 160, 190, 255};    // ice: cyan
    case 3: return {78, 154, 6, 255};     // fruit: green
    case 4: return {245, 121, 0, 255};    // time: orange
    case 5: return {117, 80, 123, 255};   // collect: purple
    default: return {60, 60, 60, 255};
  }
}

const char* goalName(int goal) {
  static const char* const kNames[] = {"?", "score", "ice", "fruit", "time", "collect"};
  return goal >= 1 && goal <= 5 ? kNames[goal] : kNames[0];
}

const SDL_Color kInk{40, 40, 40, 255}, kGrid{225, 225, 225, 255}, kBand{255, 236, 200, 255},
    kPlan{200, 120, 0, 255}, kWallMark{204, 0, 0, 255}, kRandomInk{150, 150, 150, 255};

// The planned curve's band, the grid with its labels, the 20 % line and the planned curve.
void drawPlan(Canvas& c, TTF_Font* font) {
  const int first = c.firstLevel, last = c.lastLevel;
  // One column per pixel, each taking the plan of the nearest whole level, so the band has no gaps
  // when levels lie several pixels apart.
  for (int x = kLeft; x < kLeft + c.plotWidth(); ++x) {
    const double level = first + static_cast<double>(x - kLeft) / c.plotWidth() * (last - first);
    const double planned = calibration::plannedPassRate(static_cast<int>(std::lround(level)));
    // Clamping to 0 and 100 keeps the band from spilling over the title or the axis labels.
    const int top = c.yOf(std::min(100.0, planned + calibration::kCurveBand));
    const int bottom = c.yOf(std::max(0.0, planned - calibration::kCurveBand));
    c.fill(x, top, 1, bottom - top, kBand);
  }
  char label[32];
  for (int p = 0; p <= 100; p += 10) {
    c.fill(kLeft, c.yOf(p), c.plotWidth(), 1, kGrid);
    std::snprintf(label, sizeof label, "%d%%", p);
    c.text(font, label, kLeft - 45, c.yOf(p) - 8, kInk);
  }
  const int step = last - first > 200 ? 50 : (last - first > 50 ? 10 : (last - first > 20 ? 5 : 1));
  // Starts at the first multiple of the step not below the first level. For 1 to 400 the step is
  // 50 and (1 + 49) / 50 * 50 gives 50, so the labels run 50, 100 and on to 400.
  for (int l = (first + step - 1) / step * step; l <= last; l += step) {
    c.fill(c.xOf(l), kTop, 1, c.plotHeight(), kGrid);
    std::snprintf(label, sizeof label, "%d", l);
    c.text(font, label, c.xOf(l), kTop + c.plotHeight() + 22, kInk, true);
  }
  c.fill(kLeft, c.yOf(calibration::kWallPassRate), c.plotWidth(), 1, {255, 160, 160, 255});
  // Each segment reaches to level l + 1, so the loop stops one short of the last level.
  for (int l = first; l < last; ++l) {
    c.line(c.xOf(l), c.yOf(calibration::plannedPassRate(l)), c.xOf(l + 1), c.yOf(calibration::plannedPassRate(l + 1)),
           kPlan, 2);
  }
}

// Random games as rings under the greedy dots; a red mark under the axis for each wall.
void drawLevels(Canvas& c, const std::vector<calibration::LevelFigures>& figures) {
  // Two passes over the figures, because later drawing covers earlier: a greedy dot must stay
  // visible where both policies have the same rate.
  for (const auto& f : figures) {
    if (f.policy == calibration::Policy::Random) c.dot(c.xOf(f.level), c.yOf(f.passPercent()), 3, kRandomInk, true);
  }
  for (const auto& f : figures) {
    if (f.policy != calibration::Policy::Greedy) continue;
    c.dot(c.xOf(f.level), c.yOf(f.passPercent()), 3, goalColour(f.goal), false);
    // faultsOf gives a set of bits, of which only the wall bit matters here. The mark ends 16
    // pixels below the axis, clear of the level labels that start at 22.
    if (calibration::faultsOf(f) & calibration::kWall) c.fill(c.xOf(f.level) - 1, kTop + c.plotHeight() + 4, 3, 12, kWallMark);
  }
  // The axes come last so that neither grid lines nor dots at the edges break them.
  c.fill(kLeft, kTop, 1, c.plotHeight(), kInk);
  c.fill(kLeft, kTop + c.plotHeight(), c.plotWidth(), 1, kInk);
}

// The key on the right: goal colours, random play, the plan, its band and the wall mark.
void drawKey(Canvas& c, TTF_Font* font) {
  char label[64];
  int y = kTop + 10;
  const int keyX = kLeft + c.plotWidth() + 20;
  // y carries on past the loop, so the remaining rows follow the five goals at the same 22 pixel
  // spacing.
  for (int goal = 1; goal <= 5; ++goal, y += 22) {
    c.dot(keyX + 6, y + 8, 4, goalColour(goal), false);
    std::snprintf(label, sizeof label, "greedy, %s", goalName(goal));
    c.text(font, label, keyX + 18, y, kInk);
  }
  c.dot(keyX + 6, y + 8, 4, kRandomInk, true);
  c.text(font, "random play", keyX + 18, y, kInk);
  y += 22;
  c.line(keyX, y + 8, keyX + 12, y + 8, kPlan, 2);
  c.text(font, "planned", keyX + 18, y, kInk);
  y += 22;
  c.fill(keyX, y + 2, 12, 12, kBand);
  std::snprintf(label, sizeof label, "plan +/- %.0f", calibration::kCurveBand);
  c.text(font, label, keyX + 18, y, kInk);
  y += 22;
  c.fill(keyX + 5, y + 2, 3, 12, kWallMark);
  c.text(font, "wall (< 20%)", keyX + 18, y, kInk);
}

}  // namespace

bool drawCalibrationPlot(const std::vector<calibration::LevelFigures>& figures, const std::string& path) {
  // The level range below starts from the first figure, so an empty list has to leave here.
  if (figures.empty()) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  const bool ttfStarted = TTF_WasInit() || TTF_Init() == 0;
  TTF_Font* font = ttfStarted ? TTF_OpenFont(kFont, 14) : nullptr;
  TTF_Font* title = ttfStarted ? TTF_OpenFont(kFont, 18) : nullptr;
  int first = figures.front().level, last = first;
  for (const auto& f : figures) {
    first = std::min(first, f.level);
    last = std::max(last, f.level);
  }
  // A single level would have no width to spread over, so the range is widened around it: level 50
  // gives 45 to 55, and level 3 gives 1 to 8, as levels start at 1.
  if (first == last) {
    first = std::max(1, first - 5);
    last += 5;
  }
  Canvas c{surface, first, last};
  c.fill(0, 0, kWidth, kHeight, {255, 255, 255, 255});
  drawPlan(c, font);
  drawLevels(c, figures);
  drawKey(c, font);
  // The title's counts are the check's own.
  const std::string heading = "Pass rate by level (levels " + std::to_string(first) + "-" + std::to_string(last) +
                              "): " + calibration::judgeCurve(figures).headline();
  c.text(title, heading.c_str(), kLeft, 10, kInk);
  c.text(font, "level", kLeft + c.plotWidth() / 2, kHeight - 20, kInk, true);
  // The result is kept rather than returned at once, so the fonts and the surface are released
  // whether or not the save worked.
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (font) TTF_CloseFont(font);
  if (title) TTF_CloseFont(title);
  SDL_FreeSurface(surface);
  return ok;
}
