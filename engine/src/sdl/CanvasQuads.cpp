// CanvasQuads: per-pixel blending of whole-texture quads onto an ARGB8888 canvas.
#include "CanvasQuads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// x / 255, truncated, for every x up to 255 * 255, without a division.
constexpr unsigned div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

bool nearly(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// The colour a texel is multiplied by.
struct Modulation {
  unsigned r, g, b, a;
};

// One texel (bytes R, G, B, A) over one canvas pixel (ARGB word), as SDL's blitter does it: colour and
// alpha modulated, colour multiplied by alpha, then added with saturation (alpha kept) or blended.
// A texel left with no alpha changes nothing either way.
template <bool Additive>
inline void blendTexel(uint32_t& pixel, uint32_t texel, const Modulation& m) {
  const unsigned a = div255((texel >> 24) * m.a);
  const unsigned r = div255(div255((texel & 0xFFu) * m.r) * a), g = div255(div255((texel >> 8 & 0xFFu) * m.g) * a),
                 b = div255(div255((texel >> 16 & 0xFFu) * m.b) * a);
  unsigned dr = pixel >> 16 & 0xFFu, dg = pixel >> 8 & 0xFFu, db = pixel & 0xFFu, da = pixel >> 24;
  if (Additive) {
    dr = std::min(255u, r + dr), dg = std::min(255u, g + dg), db = std::min(255u, b + db);
  } else {
    const unsigned keep = 255 - a;
    dr = r + div255(keep * dr), dg = g + div255(keep * dg), db = b + div255(keep * db), da = a + div255(keep * da);
  }
  pixel = da << 24 | dr << 16 | dg << 8 | db;
}

#if defined(__SSE2__)
// div255 on eight 16-bit lanes.
inline __m128i div255Lanes(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two texels widened to 16-bit lanes R, G, B, A, R, G, B, A, blended onto two canvas pixels widened the
// same way (B, G, R, A): blendTexel's arithmetic, lane by lane.
template <bool Additive>
inline __m128i blendLanes(__m128i texels, __m128i pixels, __m128i modulation) {
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  const __m128i s = div255Lanes(_mm_mullo_epi16(texels, modulation));
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  __m128i c = div255Lanes(_mm_mullo_epi16(s, a));
  // The colour lanes into the canvas's order B, G, R; alpha is the texel's own when blending, none when adding.
  c = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
  if (Additive) return _mm_adds_epu16(_mm_andnot_si128(alphaLanes, c), pixels);
  c = _mm_or_si128(_mm_andnot_si128(alphaLanes, c), _mm_and_si128(alphaLanes, a));
  return _mm_add_epi16(c, div255Lanes(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), a), pixels)));
}
#endif

// A run of texels (bytes R, G, B, A) over as many canvas pixels; four at a time where SSE2 is there.
template <bool Additive>
void blendSpan(uint32_t* pixels, const uint32_t* texels, int n, const Modulation& m) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i modulation = _mm_setr_epi16(static_cast<short>(m.r), static_cast<short>(m.g), static_cast<short>(m.b),
                                            static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                                            static_cast<short>(m.b), static_cast<short>(m.a));
  for (; i + 4 <= n; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i low = blendLanes<Additive>(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero), modulation);
    const __m128i high = blendLanes<Additive>(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero), modulation);
    // Every lane is at most 255: added lanes saturate there, blended ones cannot pass it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(_mm_min_epi16(low, _mm_set1_epi16(255)),
                                                                              _mm_min_epi16(high, _mm_set1_epi16(255))));
  }
#endif
  for (; i < n; ++i) blendTexel<Additive>(pixels[i], texels[i], m);
}

uint32_t* canvasRow(SDL_Surface* canvas, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas->pixels) + static_cast<size_t>(y) * canvas->pitch);
}

const uint32_t* texelRow(const SDL_Surface* texels, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(texels->pixels) +
                                           static_cast<size_t>(y) * texels->pitch);
}

// The texels a row of pixels shows, gathered before they are blended.
std::vector<uint32_t>& gathered(int n) {
  thread_local std::vector<uint32_t> row;
  if (row.size() < static_cast<size_t>(n)) row.resize(static_cast<size_t>(n));
  return row;
}

// An upright quad on the rectangle [x0, x1) x [y0, y1): texel columns and rows step by
// (size << 16) / extent from half a step in, as SDL's scaled blits step.
template <bool Additive>
void blendUpright(SDL_Surface* canvas, const SDL_Rect& window, const SDL_Surface* texels, int x0, int y0, int x1,
                  int y1, const Modulation& m) {
  const int left = std::max(x0, window.x), right = std::min(x1, window.x + window.w);
  const int top = std::max(y0, window.y), bottom = std::min(y1, window.y + window.h);
  if (left >= right || top >= bottom) return;
  const uint32_t stepX = (static_cast<uint32_t>(texels->w) << 16) / static_cast<uint32_t>(x1 - x0);
  const uint32_t stepY = (static_cast<uint32_t>(texels->h) << 16) / static_cast<uint32_t>(y1 - y0);
  const int n = right - left;
  thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    columns[i] = std::min(static_cast<int>((stepX / 2 + static_cast<uint64_t>(left + i - x0) * stepX) >> 16),
                          texels->w - 1);
  uint32_t* row = gathered(n).data();
  for (int y = top; y < bottom; ++y) {
    const int texelY = static_cast<int>((stepY / 2 + static_cast<uint64_t>(y - y0) * stepY) >> 16);
    const uint32_t* from = texelRow(texels, std::min(texelY, texels->h - 1));
    for (int i = 0; i < n; ++i) row[i] = from[columns[i]];
    blendSpan<Additive>(canvasRow(canvas, y) + left, row, n, m);
  }
}

// Where along a row the linear coordinate c0 + dc * x lies in [0, 1): pixels [from, to).
void spanInsideUnit(double c0, double dc, double& from, double& to) {
  if (std::fabs(dc) < 1e-12) {
    if (c0 < 0 || c0 >= 1) from = to = 0;
    return;
  }
  double a = -c0 / dc, b = (1 - c0) / dc;
  if (a > b) std::swap(a, b);
  from = std::max(from, a);
  to = std::min(to, b);
}

// A turned, flipped or sheared quad: each pixel whose centre falls inside takes the texel there.
template <bool Additive>
void blendTurned(SDL_Surface* canvas, const SDL_Rect& window, const SDL_Surface* texels, const Vec2 corners[4],
                 const Modulation& m) {
  // Texture coordinates (s, t) in [0, 1): s runs from the top-left corner to the top-right, t to the
  // bottom-left.
  const Vec2 origin = corners[2], alongS = corners[3] - corners[2], alongT = corners[0] - corners[2];
  const double area = static_cast<double>(alongS.x) * alongT.y - static_cast<double>(alongS.y) * alongT.x;
  if (std::fabs(area) < 1e-6) return;
  float minY = corners[0].y, maxY = minY;
  for (int i = 1; i < 4; ++i) minY = std::min(minY, corners[i].y), maxY = std::max(maxY, corners[i].y);
  const int top = std::max(window.y, static_cast<int>(std::floor(minY)));
  const int bottom = std::min(window.y + window.h, static_cast<int>(std::ceil(maxY)));
  const int windowRight = window.x + window.w;
  // s = ((p - origin) x alongT) / area and t = (alongS x (p - origin)) / area, linear in the pixel's x.
  const double sPerX = alongT.y / area, tPerX = -alongS.y / area;
  uint32_t* row = gathered(window.w).data();
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - origin.y, dx0 = 0.5 - origin.x;
    const double s0 = (dx0 * alongT.y - dy * alongT.x) / area, t0 = (alongS.x * dy - alongS.y * dx0) / area;
    double from = window.x, to = windowRight;
    spanInsideUnit(s0, sPerX, from, to);
    spanInsideUnit(t0, tPerX, from, to);
    const int left = std::max(window.x, static_cast<int>(std::ceil(from)));
    const int right = std::min(windowRight, static_cast<int>(std::ceil(to)));
    if (left >= right) continue;
    // Texel coordinates in 16.16 fixed point, stepped along the row.
    const double scaleS = 65536.0 * texels->w, scaleT = 65536.0 * texels->h;
    int64_t u = static_cast<int64_t>((s0 + sPerX * left) * scaleS), v = static_cast<int64_t>((t0 + tPerX * left) * scaleT);
    const int64_t du = static_cast<int64_t>(sPerX * scaleS), dv = static_cast<int64_t>(tPerX * scaleT);
    for (int x = left; x < right; ++x, u += du, v += dv) {
      const int tu = std::clamp(static_cast<int>(u >> 16), 0, texels->w - 1);
      const int tv = std::clamp(static_cast<int>(v >> 16), 0, texels->h - 1);
      row[x - left] = texelRow(texels, tv)[tu];
    }
    blendSpan<Additive>(canvasRow(canvas, y) + left, row, right - left, m);
  }
}

}  // namespace

void blendQuadOntoCanvas(SDL_Surface* canvas, const SDL_Rect& window, const SDL_Surface* texels, const CanvasQuad& quad,
                         bool additive) {
  const Color4B c = quad.color;
  if (c.a == 0 || texels->w <= 0 || texels->h <= 0 || window.w <= 0 || window.h <= 0) return;
  const Modulation m{c.r, c.g, c.b, c.a};
  const Vec2* p = quad.corners;
  // Upright and unflipped: the top-left corner is up and to the left of the bottom-right one.
  const bool upright = nearly(p[0].y, p[1].y) && nearly(p[2].y, p[3].y) && nearly(p[0].x, p[2].x) &&
                       nearly(p[1].x, p[3].x) && p[1].x > p[0].x && p[0].y > p[2].y;
  if (!upright) {
    if (additive) blendTurned<true>(canvas, window, texels, p, m);
    else blendTurned<false>(canvas, window, texels, p, m);
    return;
  }
  // Whole pixels, edges rounded, as the renderer's copies take them.
  const int x0 = static_cast<int>(std::lround(p[0].x)), x1 = static_cast<int>(std::lround(p[1].x));
  const int y0 = static_cast<int>(std::lround(p[2].y)), y1 = static_cast<int>(std::lround(p[0].y));
  if (x1 <= x0 || y1 <= y0) return;
  if (additive) blendUpright<true>(canvas, window, texels, x0, y0, x1, y1, m);
  else blendUpright<false>(canvas, window, texels, x0, y0, x1, y1, m);
}

}  // namespace engine
