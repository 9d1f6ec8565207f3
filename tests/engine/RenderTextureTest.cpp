// Render textures on the software renderer: a scene drawn off-screen, read back the right
// way up, shown as a sprite, and written as PNG and JPEG files that read back with their colours.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdio>

#include "engine/EffectsFixture.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "support/TestFiles.h"

using namespace engine;
using effects_test::near;
using effects_test::Pixels;

namespace {

// Draws nodes into an off-screen image and checks the result by reading it back directly, through
// a saved file, or from the screen after the image is shown there. The order is the same wherever
// something is drawn: beginWithClear, render, end, and then newImage, saveToFile or a frame with
// the image in the scene. Sizes and positions are in design units of two pixels with y growing
// upwards, while Pixels::at counts pixels from the top-left corner. Refused calls are checked by
// their result or by the text they log.
const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

class EffectsRenderTexture : public effects_test::EffectsFixture {
 protected:
  // A screen in four coloured quarters: red bottom-left, green bottom-right, blue top-left, white top-right.
  void buildQuarters() {
    const Color4B colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) {
      RefPtr<LayerColor> quarter = LayerColor::create(colours[i], 160, 240);
      // The remainder picks the column and the integer division the row: i = 2 gives (0, 240), the
      // top-left quarter. expectQuarters repeats this arithmetic and the colour order, so the two
      // must change together.
      quarter->setPosition((i % 2) * 160.0f, (i / 2) * 240.0f);
      scene->addChild(quarter);
    }
  }
  // Probes the middle of each quarter of an image of the whole screen.
  static void expectQuarters(const Pixels& image, int tolerance) {
    const Color4B colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) {
      const float x = 80 + (i % 2) * 160.0f, y = 120 + (i / 2) * 240.0f;
      const Color4B got = image.atDesign(x, y);
      EXPECT_TRUE(near(got, colours[i], tolerance)) << "quarter " << i << " got " << got;
    }
  }
};

TEST_F(EffectsRenderTexture, SceneDrawnOffScreenReadsBackTheRightWayUp) {
  buildQuarters();
  RefPtr<RenderTexture> image = RenderTexture::create(320, 480);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getPixelsWide(), 640);
  EXPECT_EQ(image->getPixelsHigh(), 960);
  image->beginWithClear({0, 0, 0, 0});
  image->render(scene.get());
  image->end();
  const Pixels pixels(image->newImage());
  ASSERT_TRUE(pixels.valid());
  expectQuarters(pixels, 0);
  // The last pixel row holds the bottom of the scene, so an image stored upside down would show
  // blue here instead of red.
  EXPECT_EQ(pixels.at(0, 959), kRed) << "design (0, 0) is the bottom-left pixel";
  EXPECT_EQ(pixels.at(639, 0), kWhite);
}

TEST_F(EffectsRenderTexture, SizeTruncatesToWholePixels) {
  // The scale is applied before the fraction is dropped: 100.7 units make 201.4 pixels, kept as
  // 201, where truncating first would give 200. Likewise 50.2 units make 100.4 pixels, kept as
  // 100.
  RefPtr<RenderTexture> image = RenderTexture::create(100.7f, 50.2f);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getPixelsWide(), 201);
  EXPECT_EQ(image->getPixelsHigh(), 100);
  const effects_test::LogCapture log;
  EXPECT_FALSE(RenderTexture::create(0, 10));
  EXPECT_TRUE(log.has("empty"));
}

TEST_F(EffectsRenderTexture, JpegIsWrittenAndReadsBackWithItsColours) {
  buildQuarters();
  RefPtr<RenderTexture> image = RenderTexture::create(320, 480);
  ASSERT_TRUE(image);
  image->beginWithClear({0, 0, 0, 255});
  image->render(scene.get());
  image->end();
  const std::string path = outPath("render-texture.jpg");
  // Clears away a file left by an earlier run, which could otherwise satisfy the checks below.
  std::remove(path.c_str());
  ASSERT_TRUE(image->saveToFile(path, RenderTexture::Format::JPEG));
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(IMG_isJPG(file)) << "a real JPEG, whatever the name";
  SDL_RWclose(file);
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // The loader chooses the surface's pixel format from the file, so the picture is converted to
  // one known layout before it is probed. The conversion makes a new surface, and the loaded one
  // is freed separately.
  const Pixels pixels(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0));
  SDL_FreeSurface(loaded);
  ASSERT_EQ(pixels.width(), 640);
  ASSERT_EQ(pixels.height(), 960);
  // JPEG is lossy, hence a tolerance of 12 where the direct read-back allows 0.
  expectQuarters(pixels, 12);
}

TEST_F(EffectsRenderTexture, PngKeepsColoursAndClearness) {
  RefPtr<LayerColor> square = LayerColor::create(kGreen, 50, 50);
  RefPtr<RenderTexture> image = RenderTexture::create(100, 100);
  ASSERT_TRUE(image);
  image->beginWithClear({0, 0, 0, 0});
  image->render(square.get());
  image->end();
  const std::string path = outPath("render-texture.png");
  ASSERT_TRUE(image->saveToFile(path, RenderTexture::Format::PNG));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  const Pixels pixels(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0));
  SDL_FreeSurface(loaded);
  // The image is 200 x 200 pixels and the square fills its bottom-left 100 x 100, which is rows
  // 100 to 199 counted from the top. So (10, 190) lies in the square and (190, 10) in the
  // untouched corner.
  EXPECT_EQ(pixels.at(10, 190), kGreen);
  EXPECT_EQ(pixels.at(190, 10).a, 0) << "what nothing covered stays clear";
}

TEST_F(EffectsRenderTexture, RelativeNamesGoToTheWritablePathAndFailuresSaySo) {
  FileUtils& files = FileUtils::getInstance();
  // FileUtils is a shared instance, so the old path is kept here and put back after the last
  // check.
  const std::string savedWritable = files.getWritablePath();
  files.setWritablePath(testsupport::scratchDir("rt-writable", testing::TempDir()));
  RefPtr<RenderTexture> image = RenderTexture::create(10, 10);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->saveToFile("shot.png", RenderTexture::Format::PNG));
  EXPECT_TRUE(files.isFileExist(files.getWritablePath() + "shot.png"));
  const effects_test::LogCapture log;
  EXPECT_FALSE(image->saveToFile("/no/such/folder/shot.jpg", RenderTexture::Format::JPEG));
  EXPECT_TRUE(log.has("/no/such/folder/shot.jpg"));
  files.setWritablePath(savedWritable);
}

// The software renderer has drawn render targets wrongly before: draw into one, show it on
// screen as a sprite, and probe both.
TEST_F(EffectsRenderTexture, ImageShownAsASpriteOnScreen) {
  RefPtr<Node> art = Node::create();
  RefPtr<LayerColor> left = LayerColor::create(kRed, 20, 40);
  RefPtr<LayerColor> right = LayerColor::create(kBlue, 20, 40);
  right->setPosition(20, 0);
  art->addChild(left);
  art->addChild(right);
  RefPtr<RenderTexture> image = RenderTexture::create(40, 40);
  ASSERT_TRUE(image);
  image->beginWithClear({0, 0, 0, 255});
  // The art is not added to the scene, so the colours probed on screen can come only from the
  // image.
  image->render(art.get());
  image->end();
  image->setPosition(100, 100);  // bottom-left corner of the image
  scene->addChild(image);
  frame();
  const Pixels pixels(surface->renderer());
  EXPECT_TRUE(near(pixels.atDesign(110, 120), kRed)) << pixels.atDesign(110, 120);
  EXPECT_TRUE(near(pixels.atDesign(130, 120), kBlue)) << pixels.atDesign(130, 120);
  EXPECT_TRUE(near(pixels.atDesign(95, 120), {0, 0, 0, 255}));

  // Turned a quarter, the image goes through geometry: red on top, blue below.
  image->getSprite()->setAnchorPoint({0.5f, 0.5f});
  // The image is 40 units wide and high, so (20, 20) puts the sprite's centre at the middle of the
  // square it already filled. It turns on the spot about (120, 120), and the probes 10 units above
  // and below fall in the two halves.
  image->getSprite()->setPosition(20, 20);
  image->getSprite()->setRotation(90);
  frame();
  const Pixels turned(surface->renderer());
  EXPECT_TRUE(near(turned.atDesign(120, 130), kRed)) << turned.atDesign(120, 130);
  EXPECT_TRUE(near(turned.atDesign(120, 110), kBlue)) << turned.atDesign(120, 110);
}

TEST_F(EffectsRenderTexture, RenderOutsideBeginEndIsRefused) {
  RefPtr<RenderTexture> image = RenderTexture::create(10, 10);
  ASSERT_TRUE(image);
  const effects_test::LogCapture log;
  image->render(scene.get());
  EXPECT_TRUE(log.has("outside begin"));
}

}  // namespace
