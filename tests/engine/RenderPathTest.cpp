// The renderer's copy path on the software renderer: upright and quarter-turned pictures,
// flipped or not, land texel for texel; shapes wholly outside the clip are skipped.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "engine/EffectsFixture.h"
#include "engine/Sprite.h"

using namespace engine;
using effects_test::Pixels;

namespace {

// Draws 8 x 8 pixel pictures through the engine and reads the frame back pixel by pixel, using the
// renderer's own counters to tell which path drew them. The turn cases require plain copies, and
// each supplies a function mapping screen pixels back to texels. The two later tests take the
// geometry path on purpose or show that it was avoided. The expected pixel positions are written
// out as numbers, so they depend on this side length and on the fixture's scale of two pixels to a
// unit.
constexpr int kSide = 8;

// Texel (x, y) has red 30 x and green 30 y: every texel tells where it came from.
RefPtr<Texture> gradientTexture() {
  // On a little-endian machine this format lays the bytes out as R, G, B, A, which is what the
  // writes to p[0] to p[3] rely on.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      // The largest value is 30 x 7 = 210, so it fits a byte, and neighbouring texels are 30
      // apart, so a mixture of two cannot pass for either.
      p[0] = static_cast<uint8_t>(30 * x);
      p[1] = static_cast<uint8_t>(30 * y);
      p[2] = 0;
      p[3] = 255;
    }
  RefPtr<Texture> t = Texture::createFromSurface(s);
  // The surface is released as soon as the texture is made, so the texture may not depend on this
  // function's hold on it.
  SDL_FreeSurface(s);
  return t;
}

struct TurnCase {
  const char* name;
  float rotation;
  bool flipX;
  // The texel that screen pixel (sx, sy) of the picture's square shows (0..7, from its top-left).
  void (*texel)(int sx, int sy, int& tx, int& ty);
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class EffectsRenderTurns : public effects_test::EffectsFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EffectsRenderTurns, EveryTexelLandsWhole) {
  const TurnCase& c = GetParam();
  RefPtr<Sprite> picture = Sprite::createWithTexture(gradientTexture().get());  // 4 x 4 units: 8 x 8 pixels
  // At two pixels a unit the centre is 200 pixels from the left and, counted from the bottom, 200
  // up, which is row 760 from the top. Four pixels to each side give the ranges used below.
  picture->setPosition(100, 100);  // pixels 196..203 by 756..763
  picture->setRotation(c.rotation);
  picture->setFlippedX(c.flipX);
  scene->addChild(picture);
  frame();
  EXPECT_EQ(surface->renderer().stats().geometryCalls, 0u) << "quarter turns are copies";
  const Pixels pixels(surface->renderer());
  int wrong = 0;
  for (int sy = 0; sy < kSide; ++sy)
    for (int sx = 0; sx < kSide; ++sx) {
      int tx = 0, ty = 0;
      c.texel(sx, sy, tx, ty);
      const Color4B got = pixels.at(196 + sx, 756 + sy);
      // An exact comparison, so a copy that is off by one pixel or smoothed between texels fails.
      if (got.r != 30 * tx || got.g != 30 * ty) {
        // Counts every wrong pixel but describes only the first four, so a wrong turn does not
        // print up to 64 messages.
        if (++wrong <= 4)
          ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") shows texel (" << got.r / 30 << ", " << got.g / 30
                        << "), want (" << tx << ", " << ty << ")";
      }
    }
  EXPECT_EQ(wrong, 0);
  // Looks at one pixel in the column just left of the square, halfway down; it must still be
  // opaque black.
  EXPECT_EQ(pixels.at(195, 760).a == 255 && pixels.at(195, 760).r == 0 && pixels.at(195, 760).g == 0, true)
      << "nothing spills left of the square";
}

// The flip applies before the turn. For "quarter turn flipped" screen pixel (0, 0) gives texel (7,
// 7): flipping moves the bottom-right texel to the bottom left, and the clockwise turn carries it
// to the top left. 270 and -90 are the same turn and share one mapping. The 0.0004 degree case
// requires a tiny rounding error in an angle to count as upright.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectsRenderTurns,
    ::testing::Values(
        TurnCase{"upright", 0, false, [](int sx, int sy, int& tx, int& ty) { tx = sx, ty = sy; }},
        TurnCase{"hair off upright", 0.0004f, false, [](int sx, int sy, int& tx, int& ty) { tx = sx, ty = sy; }},
        TurnCase{"flipped", 0, true, [](int sx, int sy, int& tx, int& ty) { tx = 7 - sx, ty = sy; }},
        // Clockwise: the picture's left column becomes the top row, its bottom-left texel first.
        TurnCase{"quarter turn", 90, false, [](int sx, int sy, int& tx, int& ty) { tx = sy, ty = 7 - sx; }},
        TurnCase{"quarter turn flipped", 90, true, [](int sx, int sy, int& tx, int& ty) { tx = 7 - sy, ty = 7 - sx; }},
        TurnCase{"half turn", 180, false, [](int sx, int sy, int& tx, int& ty) { tx = 7 - sx, ty = 7 - sy; }},
        TurnCase{"three quarters", 270, false, [](int sx, int sy, int& tx, int& ty) { tx = 7 - sy, ty = sx; }},
        TurnCase{"quarter back", -90, false, [](int sx, int sy, int& tx, int& ty) { tx = 7 - sy, ty = sx; }},
        TurnCase{"three quarters flipped", 270, true, [](int sx, int sy, int& tx, int& ty) { tx = sy, ty = sx; }}),
    [](const ::testing::TestParamInfo<TurnCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

using EffectsRenderPath = effects_test::EffectsFixture;

// Through geometry a hair-turned square still covers its pixels whole: its two triangles meet.
TEST_F(EffectsRenderPath, SlightlyTurnedSquareStaysWhole) {
  RefPtr<Sprite> square = Sprite::createWithTexture(effects_test::solidTexture(kSide, kSide, {255, 255, 255, 255}).get());
  square->setPosition(100, 100);  // pixels 196..203 by 756..763
  // Enough to leave the copy path, yet over 4 pixels from the centre it moves an edge by only
  // about 0.02 pixel. No pixel centre crosses an edge, so the covered pixels must be those of the
  // upright square.
  square->setRotation(0.3f);
  scene->addChild(square);
  frame();
  // Stops the test if the square was drawn as a copy, since the pixels would then say nothing
  // about the triangles.
  ASSERT_EQ(surface->renderer().stats().geometryCalls, 1u);
  const Pixels pixels(surface->renderer());
  int holes = 0, spills = 0;
  // The window reaches two pixels beyond the square on every side, so both gaps along the
  // triangles' shared diagonal and spills past the edges are counted.
  for (int y = 754; y < 766; ++y)
    for (int x = 194; x < 206; ++x) {
      const bool inside = x >= 196 && x < 204 && y >= 756 && y < 764;
      const bool lit = pixels.at(x, y).r > 128;
      holes += inside && !lit;
      spills += !inside && lit;
    }
  EXPECT_EQ(holes, 0);
  EXPECT_EQ(spills, 0);
}

TEST_F(EffectsRenderPath, ShapesOutsideTheClipAreSkipped) {
  Renderer& renderer = surface->renderer();
  RefPtr<Sprite> inside = Sprite::createWithTexture(gradientTexture().get());
  RefPtr<Sprite> outside = Sprite::createWithTexture(gradientTexture().get());
  inside->setPosition(20, 20);
  outside->setPosition(200, 200);
  outside->setRotation(30);  // would go through geometry
  renderer.beginFrame();
  renderer.pushClipRect({0, 0, 50, 50});
  // The sprites are drawn directly, not through the scene, so that the clip surrounds just these
  // two. The clip is popped again before the frame ends.
  inside->visit(renderer, DrawContext{});
  outside->visit(renderer, DrawContext{});
  renderer.popClipRect();
  renderer.endFrame();
  // A skipped shape still counts as a quad: two were handed over and one of them was culled. No
  // geometry call for the turned sprite shows that it was dropped before reaching that path.
  EXPECT_EQ(renderer.stats().quads, 2u);
  EXPECT_EQ(renderer.stats().culled, 1u);
  EXPECT_EQ(renderer.stats().geometryCalls, 0u);
}

}  // namespace
