// Texture copies: a picture the software canvas draws is kept once, in the canvas renderer's copy;
// its pixels, alpha and hit tests stay exactly the picture's, also after that renderer is gone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/RenderSurface.h"
#include "engine/Texture.h"

namespace {

using engine::RefPtr;
using engine::Texture;

// Bytes R, G, B, A that differ from pixel to pixel, alpha included.
RefPtr<Texture> patternedTexture(int width, int height) {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888), SDL_FreeSurface);
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(source->pixels) + y * source->pitch;
    for (int x = 0; x < width * 4; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
  }
  return Texture::createFromSurface(source.get());
}

// The picture's pixels as bytes R, G, B, A, row after row.
std::vector<uint8_t> rgbaBytes(Texture& texture) {
  const SDL_Surface* s = texture.getSurface();
  std::vector<uint8_t> bytes;
  for (int y = 0; s && y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    bytes.insert(bytes.end(), row, row + s->w * 4);
  }
  return bytes;
}

TEST(TextureCopies, TheCanvasCopyIsTheOnlyOneAndHoldsTheSamePixels) {
  RefPtr<Texture> original = patternedTexture(37, 21);
  RefPtr<Texture> drawn = patternedTexture(37, 21);
  const std::vector<uint8_t> expected = rgbaBytes(*original);
  std::unique_ptr<engine::RenderSurface> canvas = engine::RenderSurface::createHeadless(64, 96);
  ASSERT_TRUE(canvas);
  ASSERT_NE(drawn->sdlTexture(canvas->renderer().sdl()), nullptr);
  // Kept in the canvas's pixel order only; alpha reads and summaries find what the picture holds.
  ASSERT_NE(drawn->pixels(), nullptr);
  EXPECT_EQ(drawn->pixels()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{36, 0}, std::pair{5, 20}, std::pair{36, 20}})
    EXPECT_EQ(drawn->alphaAt(x, y), original->alphaAt(x, y)) << x << "," << y;
  const Texture::AlphaSummary a = drawn->alphaSummary(3, 2, 30, 15), b = original->alphaSummary(3, 2, 30, 15);
  EXPECT_EQ(std::tie(a.opaque, a.x, a.y, a.w, a.h, a.minAlpha, a.maxAlpha),
            std::tie(b.opaque, b.x, b.y, b.w, b.h, b.minAlpha, b.maxAlpha));
  // When the renderer goes, the pixels come back to the CPU unchanged.
  canvas.reset();
  ASSERT_NE(drawn->pixels(), nullptr);
  EXPECT_EQ(drawn->pixels()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
  EXPECT_EQ(rgbaBytes(*drawn), expected);
}

TEST(TextureCopies, AskingForTheCpuPixelsGivesThemBackAndKeepsThem) {
  RefPtr<Texture> drawn = patternedTexture(8, 5);
  const std::vector<uint8_t> expected = rgbaBytes(*patternedTexture(8, 5));
  std::unique_ptr<engine::RenderSurface> canvas = engine::RenderSurface::createHeadless(64, 96);
  ASSERT_TRUE(canvas);
  ASSERT_NE(drawn->sdlTexture(canvas->renderer().sdl()), nullptr);
  EXPECT_EQ(rgbaBytes(*drawn), expected);
  // A picture whose CPU pixels are read keeps them beside a new renderer's copy.
  canvas = engine::RenderSurface::createHeadless(64, 96);
  ASSERT_NE(drawn->sdlTexture(canvas->renderer().sdl()), nullptr);
  EXPECT_EQ(drawn->pixels()->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
  EXPECT_EQ(rgbaBytes(*drawn), expected);
}

}  // namespace
