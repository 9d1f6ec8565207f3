// The headless canvas takes short cuts for the costly drawing of SDL's software renderer: its
// own blended fills, plain copies of opaque pictures, copies trimmed to what is visible, stretches
// done before blending and batches of quads (particles) blended straight onto its pixels. Each case
// is drawn through the renderer and once more with SDL's own calls on an equal canvas, over the same
// noise, and the two must agree; turned quads of a batch, which SDL can only draw as triangles, are
// checked against the shape their corners enclose.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/RenderSurface.h"
#include "engine/Renderer.h"

using namespace engine;

namespace {

constexpr int kWidth = 640, kHeight = 960;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Every byte different from its neighbours, alpha included, so any wrong blend shows.
Surface noise() {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888));
  uint32_t state = 12345;
  for (int y = 0; y < kHeight; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int i = 0; i < kWidth * 4; ++i) {
      state = state * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(state >> 24);
    }
  }
  return s;
}

// 64 x 48: ten transparent pixels all round, then a ring of rising alpha, then an opaque core;
// the colours run across it.
Surface framedPicture() {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ABGR8888));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      const int edge = std::min({x, y, 63 - x, 47 - y});
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(255 - x * 3);
      p[3] = edge < 10 ? 0 : edge < 16 ? static_cast<uint8_t>((edge - 9) * 36) : 255;
    }
  return s;
}

struct Fill {
  SDL_FRect rect;  // pixels, y down
  Color4B color;
};
struct Copy {
  SDL_Rect src;    // texels of the framed picture
  SDL_FRect dst;   // pixels, y down
  Color4B tint;
  BlendMode blend;
};
struct CanvasCase {
  const char* name;
  std::optional<SDL_Rect> clip;
  std::optional<Fill> fill;
  std::optional<Copy> copy;
  // SDL rounds its unscaled blending of untinted pictures its own way, up to two levels off its
  // scaled blending; a stretch done first shows that.
  int tolerance = 0;
  // The copy (of the whole picture) drawn as a one-quad batch, as a particle is.
  bool batched = false;
  // The copy turned half round (as SDL's copy flipped both ways shows it).
  bool halfTurn = false;
};
void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.name; }

Vec2 design(float px, float py) { return {px / 2, (kHeight - py) / 2}; }

const Color4B kWhite{255, 255, 255, 255};

// The case through the engine's renderer on a headless canvas.
Surface drawnByRenderer(const CanvasCase& c, Texture* picture, SDL_Surface* background) {
  std::unique_ptr<RenderSurface> canvas = RenderSurface::createHeadless(kWidth, kHeight);
  Renderer& r = canvas->renderer();
  r.beginFrame();
  r.writePixels(background, 0, 0);
  if (c.clip) r.pushClipRectPixels(Rect(c.clip->x, c.clip->y, c.clip->w, c.clip->h));
  if (c.fill) {
    const SDL_FRect& f = c.fill->rect;
    const Vec2 corners[4] = {design(f.x, f.y + f.h), design(f.x + f.w, f.y + f.h), design(f.x, f.y),
                             design(f.x + f.w, f.y)};
    r.fillQuad(corners, c.fill->color, BlendMode::Alpha);
  }
  if (c.copy) {
    const Copy& k = *c.copy;
    const float u0 = k.src.x / 64.0f, u1 = (k.src.x + k.src.w) / 64.0f;
    const float v0 = k.src.y / 48.0f, v1 = (k.src.y + k.src.h) / 48.0f;
    Vertex quad[4] = {{design(k.dst.x, k.dst.y + k.dst.h), {u0, v1}, k.tint},
                            {design(k.dst.x + k.dst.w, k.dst.y + k.dst.h), {u1, v1}, k.tint},
                            {design(k.dst.x, k.dst.y), {u0, v0}, k.tint},
                            {design(k.dst.x + k.dst.w, k.dst.y), {u1, v0}, k.tint}};
    if (c.halfTurn) {
      std::swap(quad[0].position, quad[3].position);
      std::swap(quad[1].position, quad[2].position);
    }
    if (c.batched) r.drawQuadBatch(picture, quad, 1, k.blend);
    else r.drawQuad(picture, quad, k.blend);
  }
  if (c.clip) r.popClipRect();
  r.endFrame();
  return Surface(r.readPixels());
}

// The same with SDL's own calls, as a renderer without short cuts would make them.
Surface drawnBySdl(const CanvasCase& c, SDL_Surface* pictureRgba, SDL_Surface* background) {
  Surface target(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target.get());
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  SDL_Texture* back = SDL_CreateTextureFromSurface(sdl, background);
  SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(sdl, back, nullptr, nullptr);
  // A clip only hides: what shows inside it is what the unclipped drawing has there. (SDL's own
  // clipped stretch moves the picture by a pixel within the clip, which a scroll view must not.)
  if (c.clip && !c.copy) SDL_RenderSetClipRect(sdl, &*c.clip);
  if (c.fill) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, c.fill->color.r, c.fill->color.g, c.fill->color.b, c.fill->color.a);
    SDL_RenderFillRectF(sdl, &c.fill->rect);
  }
  SDL_Texture* picture = nullptr;
  if (c.copy) {
    Surface argb(SDL_ConvertSurfaceFormat(pictureRgba, SDL_PIXELFORMAT_ARGB8888, 0));
    picture = SDL_CreateTextureFromSurface(sdl, argb.get());
    const Copy& k = *c.copy;
    SDL_SetTextureBlendMode(picture, k.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture, k.tint.r, k.tint.g, k.tint.b);
    SDL_SetTextureAlphaMod(picture, k.tint.a);
    const SDL_Rect dst{static_cast<int>(std::lround(k.dst.x)), static_cast<int>(std::lround(k.dst.y)),
                       static_cast<int>(std::lround(k.dst.w)), static_cast<int>(std::lround(k.dst.h))};
    if (c.halfTurn)
      SDL_RenderCopyEx(sdl, picture, &k.src, &dst, 0, nullptr,
                       static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL));
    else
      SDL_RenderCopy(sdl, picture, &k.src, &dst);
  }
  SDL_RenderFlush(sdl);
  Surface pixels(SDL_ConvertSurfaceFormat(target.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  if (c.clip && c.copy) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const SDL_Point at{x, y};
        if (SDL_PointInRect(&at, &*c.clip)) continue;
        const size_t offset = static_cast<size_t>(y) * pixels->pitch + x * 4;
        std::memcpy(static_cast<uint8_t*>(pixels->pixels) + offset,
                    static_cast<const uint8_t*>(background->pixels) + y * background->pitch + x * 4, 4);
      }
  }
  if (picture) SDL_DestroyTexture(picture);
  SDL_DestroyTexture(back);
  SDL_DestroyRenderer(sdl);
  return pixels;
}

class CanvasDrawing : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasDrawing, MatchesSdlsOwnSoftwareDrawing) {
  const CanvasCase& c = GetParam();
  const Surface background = noise();
  const Surface picture = framedPicture();
  RefPtr<Texture> texture = Texture::createFromSurface(picture.get());
  const Surface ours = drawnByRenderer(c, texture.get(), background.get());
  const Surface theirs = drawnBySdl(c, picture.get(), background.get());
  ASSERT_TRUE(ours && theirs);
  int differing = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < kHeight; ++y) {
    const auto* a = static_cast<const uint8_t*>(ours->pixels) + y * ours->pitch;
    const auto* b = static_cast<const uint8_t*>(theirs->pixels) + y * theirs->pitch;
    for (int i = 0; i < kWidth * 4; ++i) {
      const int d = std::abs(a[i] - b[i]);
      if (d == 0) continue;
      if (differing++ == 0) firstX = i / 4, firstY = y;
      worst = std::max(worst, d);
    }
  }
  if (worst <= c.tolerance) return;
  EXPECT_EQ(differing, 0) << "worst difference " << worst << ", first at pixel (" << firstX << ", " << firstY << ")";
}

// A batch's quad turned by a third of a right angle, which SDL draws only as triangles: an opaque
// picture tinted opaque covers exactly the pixels whose centres lie inside its corners, each in the
// tint, and leaves every other pixel as it was.
TEST(CanvasQuadBatch, TurnedQuadCoversThePixelsItsCornersEnclose) {
  const Surface background = noise();
  Surface solid(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ABGR8888));
  SDL_FillRect(solid.get(), nullptr, 0xFFFFFFFFu);
  RefPtr<Texture> texture = Texture::createFromSurface(solid.get());
  const float angle = static_cast<float>(M_PI / 6), cx = 200.3f, cy = 300.7f;
  const Vec2 across{40 * std::cos(angle), 40 * std::sin(angle)}, down{-25 * std::sin(angle), 25 * std::cos(angle)};
  // Pixel corners (y down): top-left, top-right, bottom-right, bottom-left around the centre.
  const Vec2 tl{cx - across.x - down.x, cy - across.y - down.y}, tr{cx + across.x - down.x, cy + across.y - down.y};
  const Vec2 br{cx + across.x + down.x, cy + across.y + down.y}, bl{cx - across.x + down.x, cy - across.y + down.y};
  const Color4B tint{100, 150, 200, 255};
  const Vertex quad[4] = {{design(bl.x, bl.y), {0, 1}, tint}, {design(br.x, br.y), {1, 1}, tint},
                          {design(tl.x, tl.y), {0, 0}, tint}, {design(tr.x, tr.y), {1, 0}, tint}};
  std::unique_ptr<RenderSurface> canvas = RenderSurface::createHeadless(kWidth, kHeight);
  Renderer& r = canvas->renderer();
  r.beginFrame();
  r.writePixels(background.get(), 0, 0);
  r.drawQuadBatch(texture.get(), quad, 1, BlendMode::Alpha);
  r.endFrame();
  const Surface drawn(r.readPixels());
  ASSERT_TRUE(drawn);
  EXPECT_EQ(r.stats().canvasQuads, 1u);
  // Inside a convex outline taken round in one direction, a point lies on the same side of every edge.
  const Vec2 outline[4] = {tl, tr, br, bl};
  auto inside = [&outline](Vec2 p) {
    for (int i = 0; i < 4; ++i) {
      const Vec2 a = outline[i], b = outline[(i + 1) % 4];
      if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
    }
    return true;
  };
  int covered = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto* got = static_cast<const uint8_t*>(drawn->pixels) + y * drawn->pitch + x * 4;
      const auto* was = static_cast<const uint8_t*>(background->pixels) + y * background->pitch + x * 4;
      const bool in = inside({x + 0.5f, y + 0.5f});
      const uint8_t expected[4] = {tint.r, tint.g, tint.b, 255};
      covered += in;
      wrong += std::memcmp(got, in ? expected : was, 4) != 0;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_NEAR(covered, 80 * 50, 80) << "the quad's area in pixels";
}

// A screen's background is stretched once and copied on the frames after; drawn at another size it
// is stretched again, never shown at the size it had before. One stretch is kept: a card drawn over
// the background is stretched on every frame and leaves the background kept.
TEST(CanvasKeptStretch, ABackgroundIsStretchedOnceUntilItsSizeChanges) {
  const Surface background = noise();
  Surface opaque(SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ABGR8888));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      auto* p = static_cast<uint8_t*>(opaque->pixels) + y * opaque->pitch + x * 4;
      p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 5), p[2] = static_cast<uint8_t>(x * y), p[3] = 255;
    }
  RefPtr<Texture> picture = Texture::createFromSurface(opaque.get());
  auto drawAt = [&](Renderer& r, std::initializer_list<SDL_FRect> places) {
    r.beginFrame();
    r.writePixels(background.get(), 0, 0);
    for (const SDL_FRect& at : places) {
      const Vertex quad[4] = {{design(at.x, at.y + at.h), {0, 1}, kWhite},
                              {design(at.x + at.w, at.y + at.h), {1, 1}, kWhite},
                              {design(at.x, at.y), {0, 0}, kWhite},
                              {design(at.x + at.w, at.y), {1, 0}, kWhite}};
      r.drawQuad(picture.get(), quad, BlendMode::Alpha);
    }
    r.endFrame();
    return Surface(r.readPixels());
  };
  auto same = [](const Surface& a, const Surface& b) {
    return a && b && std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
  };
  auto freshDrawing = [&](std::initializer_list<SDL_FRect> places) {
    std::unique_ptr<RenderSurface> fresh = RenderSurface::createHeadless(kWidth, kHeight);
    return drawAt(fresh->renderer(), places);
  };
  std::unique_ptr<RenderSurface> canvas = RenderSurface::createHeadless(kWidth, kHeight);
  Renderer& r = canvas->renderer();
  const SDL_FRect first{-80, -230, 800, 1420}, second{20, 100, 500, 600};
  const Surface once = drawAt(r, {first});
  EXPECT_EQ(r.stats().keptStretches, 0u);
  const Surface again = drawAt(r, {first});
  EXPECT_EQ(r.stats().keptStretches, 1u) << "the second frame copies the first frame's stretch";
  EXPECT_TRUE(same(once, again));
  const Surface resized = drawAt(r, {second});
  EXPECT_EQ(r.stats().keptStretches, 0u);
  EXPECT_TRUE(same(resized, freshDrawing({second}))) << "a new size is stretched anew";

  drawAt(r, {first, second});
  const Surface withCard = drawAt(r, {first, second});
  EXPECT_EQ(r.stats().keptStretches, 1u) << "the background stays kept under the card";
  EXPECT_TRUE(same(withCard, freshDrawing({first, second})));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CanvasDrawing,
    testing::Values(
        CanvasCase{"darkening_over_the_whole_canvas", {}, Fill{{0, 0, kWidth, kHeight}, {0, 0, 0, 150}}, {}},
        CanvasCase{"coloured_fill_on_fractional_pixels", {}, Fill{{10.6f, 20.4f, 301.7f, 99.5f}, {200, 90, 30, 77}}, {}},
        CanvasCase{"fill_half_off_the_canvas", {}, Fill{{-50, 900, 200, 200}, {20, 240, 180, 200}}, {}},
        CanvasCase{"fill_inside_a_clip", SDL_Rect{100, 100, 50, 70}, Fill{{0, 0, kWidth, kHeight}, {255, 255, 255, 128}}, {}},
        CanvasCase{"transparent_and_opaque_fills", {}, Fill{{5, 5, 40, 40}, {255, 0, 0, 0}}, {}},
        CanvasCase{"opaque_fill", {}, Fill{{5, 5, 40, 40}, {12, 34, 56, 255}}, {}},
        CanvasCase{"unscaled_tinted_picture_with_margins", {}, {}, Copy{{0, 0, 64, 48}, {101, 203, 64, 48}, {250, 200, 40, 255}, BlendMode::Alpha}},
        CanvasCase{"unscaled_half_faded_picture", {}, {}, Copy{{0, 0, 64, 48}, {300, 500, 64, 48}, {255, 255, 255, 120}, BlendMode::Alpha}},
        CanvasCase{"unscaled_additive_picture", {}, {}, Copy{{0, 0, 64, 48}, {40, 40, 64, 48}, kWhite, BlendMode::Additive}},
        CanvasCase{"opaque_core_stretched", {}, {}, Copy{{20, 20, 24, 8}, {30, 300, 476, 580}, kWhite, BlendMode::Alpha}},
        CanvasCase{"tinted_opaque_core_stretched", {}, {}, Copy{{20, 20, 24, 8}, {30, 300, 200, 100}, {90, 180, 250, 255}, BlendMode::Alpha}},
        CanvasCase{"soft_edge_stretched", {}, {}, Copy{{0, 10, 20, 28}, {32, 190, 50, 580}, kWhite, BlendMode::Alpha}, 2},
        CanvasCase{"soft_edge_stretched_tinted_and_faded", {}, {}, Copy{{0, 10, 20, 28}, {332, 190, 77, 301}, {100, 200, 255, 180}, BlendMode::Alpha}},
        CanvasCase{"whole_picture_shrunk", {}, {}, Copy{{0, 0, 64, 48}, {10, 10, 37, 29}, kWhite, BlendMode::Alpha}, 2},
        CanvasCase{"stretched_additive", {}, {}, Copy{{0, 0, 64, 48}, {200, 600, 192, 144}, kWhite, BlendMode::Additive}},
        CanvasCase{"stretched_inside_a_clip", SDL_Rect{60, 320, 100, 90}, {}, Copy{{0, 10, 20, 28}, {32, 190, 150, 580}, kWhite, BlendMode::Alpha}, 2},
        CanvasCase{"opaque_core_stretched_past_the_canvas", {}, {}, Copy{{20, 20, 24, 8}, {-80, -230, 800, 1420}, kWhite, BlendMode::Alpha}},
        CanvasCase{"opaque_core_shrunk_unevenly", {}, {}, Copy{{16, 16, 32, 16}, {600, 940, 13, 7}, kWhite, BlendMode::Alpha}},
        CanvasCase{"opaque_core_stretched_inside_a_clip", SDL_Rect{60, 320, 100, 90}, {}, Copy{{20, 20, 24, 8}, {32, 190, 150, 580}, kWhite, BlendMode::Alpha}},
        CanvasCase{"fully_transparent_part", {}, {}, Copy{{0, 0, 64, 10}, {0, 0, 640, 100}, kWhite, BlendMode::Alpha}},
        CanvasCase{"batch_tinted_additive_stretched", {}, {}, Copy{{0, 0, 64, 48}, {100.3f, 120.2f, 150.1f, 90.1f}, {200, 120, 40, 180}, BlendMode::Additive}, 0, true},
        CanvasCase{"batch_white_additive_stretched", {}, {}, Copy{{0, 0, 64, 48}, {30, 700, 97, 61}, kWhite, BlendMode::Additive}, 0, true},
        CanvasCase{"batch_tinted_faded_shrunk", {}, {}, Copy{{0, 0, 64, 48}, {300, 400, 41, 33}, {90, 200, 255, 128}, BlendMode::Alpha}, 0, true},
        CanvasCase{"batch_unscaled_tinted", {}, {}, Copy{{0, 0, 64, 48}, {251, 77, 64, 48}, {255, 90, 140, 230}, BlendMode::Alpha}, 0, true},
        CanvasCase{"batch_half_off_the_canvas", {}, {}, Copy{{0, 0, 64, 48}, {590, 925, 90, 70}, {120, 255, 200, 255}, BlendMode::Additive}, 0, true},
        CanvasCase{"batch_inside_a_clip", SDL_Rect{110, 130, 60, 40}, {}, Copy{{0, 0, 64, 48}, {100, 120, 150, 90}, {200, 120, 40, 200}, BlendMode::Alpha}, 0, true},
        CanvasCase{"batch_half_turned", {}, {}, Copy{{0, 0, 64, 48}, {201, 305, 64, 48}, {140, 255, 90, 200}, BlendMode::Additive}, 0, true, true},
        CanvasCase{"half_turned_copy", {}, {}, Copy{{0, 0, 64, 48}, {201, 305, 64, 48}, {140, 255, 90, 200}, BlendMode::Additive}, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
