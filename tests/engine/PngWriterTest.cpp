// PngWriter: written pictures read back with every pixel as it was, from the pixel orders the
// engine hands over; a file that cannot be made fails with its reason.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/PngWriter.h"
#include "support/TestFiles.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A picture whose neighbouring pixels differ in every channel, alpha included, so each filter and
// wrap-around of the byte differences is exercised.
SurfacePtr patterned(int width, int height, Uint32 format) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format), SDL_FreeSurface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(x * 37 + y), static_cast<Uint8>(255 - x * 11),
                           static_cast<Uint8>(y * 53 ^ x), static_cast<Uint8>((x + y) * 29));
    }
  }
  return surface;
}

// Every pixel of both pictures, compared as R, G, B, A.
void expectSamePixels(SDL_Surface* expected, SDL_Surface* actual) {
  ASSERT_EQ(expected->w, actual->w);
  ASSERT_EQ(expected->h, actual->h);
  for (int y = 0; y < expected->h; ++y) {
    for (int x = 0; x < expected->w; ++x) {
      Uint8 e[4], a[4];
      const auto pixelAt = [](SDL_Surface* s, int px, int py) {
        return *reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + py * s->pitch + px * 4);
      };
      SDL_GetRGBA(pixelAt(expected, x, y), expected->format, &e[0], &e[1], &e[2], &e[3]);
      SDL_GetRGBA(pixelAt(actual, x, y), actual->format, &a[0], &a[1], &a[2], &a[3]);
      for (int c = 0; c < 4; ++c) ASSERT_EQ(e[c], a[c]) << "pixel " << x << "," << y << " channel " << c;
    }
  }
}

class PngWriterRoundTrip : public testing::TestWithParam<Uint32> {};

TEST_P(PngWriterRoundTrip, ReadsBackEveryPixel) {
  // Both pixel orders run at once under ctest: each writes into a folder of its own.
  const std::string folder = testsupport::scratchDir("png_writer_" + std::to_string(GetParam()), testing::TempDir());
  // Wide enough that the compressed rows span several of the writer's output chunks.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{640, 400}}) {
    const SurfacePtr source = patterned(width, height, GetParam());
    const std::string path = folder + "/" + std::to_string(width) + ".png";
    std::string error;
    ASSERT_TRUE(engine::writePng(source.get(), path, error)) << error;
    const SurfacePtr loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    ASSERT_TRUE(loaded) << IMG_GetError();
    const SurfacePtr read(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    expectSamePixels(source.get(), read.get());
  }
  std::filesystem::remove_all(folder);
}

// The renderer's read-back order and the canvas's own.
INSTANTIATE_TEST_SUITE_P(PixelOrders, PngWriterRoundTrip,
                         testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888));

TEST(PngWriter, AFileThatCannotBeMadeFailsWithItsReason) {
  const SurfacePtr source = patterned(4, 4, SDL_PIXELFORMAT_RGBA32);
  std::string error;
  EXPECT_FALSE(engine::writePng(source.get(), testing::TempDir() + "/no/such/folder/x.png", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(engine::writePng(nullptr, testing::TempDir() + "/none.png", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
