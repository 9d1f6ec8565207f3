// Rendering on the software renderer: sprites placed, turned, tinted and stacked as the
// scene graph says, probed pixel by pixel.
#include <gtest/gtest.h>

#include <ostream>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "support/HeadlessFixture.h"
#include "support/TestFiles.h"

using namespace engine;

namespace {

// Draws small scenes and compares chosen pixels with the colours that placing, turning and
// blending should give. Textures are filled in memory and sized in pixels, while positions and
// probes are in design units of two pixels, with y growing upwards. The fixture hands a fresh
// scene to the shared Director; a drawing test then adds its nodes, calls frame() and only
// afterwards probes. The two EngineHost tests stand apart: they run the host program through the
// shell and check its exit code or the picture it writes.
RefPtr<Texture> solidTexture(int w, int h, Color4B c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  RefPtr<Texture> t = Texture::createFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

// A texture whose left half is red and right half blue: shows flips and turns.
RefPtr<Texture> halvesTexture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Rect left{0, 0, 20, 20}, right{20, 0, 20, 20};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  RefPtr<Texture> t = Texture::createFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

class EngineRender : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
  }
  void frame() { Director::getInstance().advance(1.0 / 60); }
  RefPtr<Scene> scene;
};

// Compares red, green and blue but not alpha, so the alpha of an expected colour checks nothing.
// The tolerance is inclusive for each channel: with 3, a red of 252 matches 255 and 251 does not.
bool near(Color4B a, Color4B b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST_F(EngineRender, SpritePlacedByItsAnchorAtTwoPixelsPerUnit) {
  RefPtr<Sprite> s = Sprite::createWithTexture(solidTexture(40, 40, {255, 0, 0, 255}));  // 20 x 20 units
  s->setPosition(100, 100);
  scene->addChild(s);
  frame();
  EXPECT_TRUE(near(pixelAtDesign(100, 100), {255, 0, 0, 255}));
  // The square reaches 10 units from its centre, from 90 to 110, so 91 is just inside and 111 just
  // outside. Placed by its bottom-left corner it would cover 100 to 120, and this probe would
  // fail.
  EXPECT_TRUE(near(pixelAtDesign(91, 91), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixelAtDesign(111, 100), {0, 0, 0, 255})) << "outside the 20-unit square";
  EXPECT_TRUE(near(pixelAtDesign(100, 111), {0, 0, 0, 255}));
}

struct FlipCase {
  const char* name;
  bool flipX;
  float scaleX, rotation;
  Color4B atLeft, atRight, atTop, atBottom;  // probes 7 units from the centre
};
// Shows the case by its name in test output.
inline void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class EngineRenderFlips : public EngineRender, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(EngineRenderFlips, HalvesLandWhereTheTransformSays) {
  const FlipCase& c = GetParam();
  RefPtr<Sprite> s = Sprite::createWithTexture(halvesTexture());  // 20 x 10 units
  s->setPosition(160, 240);
  s->setFlippedX(c.flipX);
  s->setScaleX(c.scaleX);
  s->setRotation(c.rotation);
  scene->addChild(s);
  frame();
  // Unturned, the sprite covers x 150 to 170 and y 235 to 245, so the side probes hit the halves
  // and those at 247 and 233 land on black. A quarter turn makes it cover x 155 to 165 and y 230
  // to 250, and the two pairs swap roles.
  EXPECT_TRUE(near(pixelAtDesign(153, 240), c.atLeft, 40)) << c.name;
  EXPECT_TRUE(near(pixelAtDesign(167, 240), c.atRight, 40)) << c.name;
  EXPECT_TRUE(near(pixelAtDesign(160, 247), c.atTop, 40)) << c.name;
  EXPECT_TRUE(near(pixelAtDesign(160, 233), c.atBottom, 40)) << c.name;
}

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
INSTANTIATE_TEST_SUITE_P(Engine, EngineRenderFlips,
                         ::testing::Values(FlipCase{"plain", false, 1, 0, kRed, kBlue, kBlack, kBlack},
                                           FlipCase{"flipped", true, 1, 0, kBlue, kRed, kBlack, kBlack},
                                           FlipCase{"negative scale", false, -1, 0, kBlue, kRed, kBlack, kBlack},
                                           FlipCase{"half turn", false, 1, 180, kBlue, kRed, kBlack, kBlack},
                                           // Clockwise: the left half swings up to the top.
                                           FlipCase{"quarter turn", false, 1, 90, kBlack, kBlack, kRed, kBlue}));

TEST_F(EngineRender, ZOrderTintOpacityAndAdditiveBlend) {
  RefPtr<Sprite> under = Sprite::createWithTexture(solidTexture(40, 40, {0, 0, 255, 255}));
  RefPtr<Sprite> over = Sprite::createWithTexture(solidTexture(40, 40, {255, 255, 255, 255}));
  under->setPosition(50, 50);
  over->setPosition(50, 50);
  over->setColor({0, 255, 0});
  // The sprite with the higher z is added first, so drawing in order of insertion would leave blue
  // on top and fail the first probe.
  scene->addChild(over, 2);
  scene->addChild(under, 1);
  frame();
  EXPECT_TRUE(near(pixelAtDesign(50, 50), {0, 255, 0, 255})) << "higher z on top, tinted green";
  over->setOpacity(128);
  frame();
  // Opacity 128 gives a green of 255 * 128 / 255 = 128 and lets 127/255 of the blue through, which
  // is 127.
  EXPECT_TRUE(near(pixelAtDesign(50, 50), {0, 128, 127, 255}, 4)) << "half-transparent green over blue";
  over->setOpacity(255);
  over->setAdditive(true);
  frame();
  EXPECT_TRUE(near(pixelAtDesign(50, 50), {0, 255, 255, 255})) << "green added to blue";
  scene->setOpacity(0);
  frame();
  EXPECT_TRUE(near(pixelAtDesign(50, 50), kBlack)) << "a transparent parent hides its children";
}

TEST_F(EngineRender, HiddenParentHidesItsSubtree) {
  RefPtr<Node> parent = Node::create();
  RefPtr<Sprite> s = Sprite::createWithTexture(solidTexture(40, 40, {255, 0, 0, 255}));
  s->setPosition(30, 30);
  parent->addChild(s);
  scene->addChild(parent);
  // The sprite's own visibility is left alone, so the checks below pass only if a node's ancestors
  // count as well.
  parent->setVisible(false);
  frame();
  EXPECT_TRUE(near(pixelAtDesign(30, 30), kBlack));
  EXPECT_FALSE(s->isVisibleInTree());
}

TEST_F(EngineRender, MissingPicturesGiveNullNodes) {
  EXPECT_FALSE(Sprite::create("no/such/picture.png"));
  EXPECT_FALSE(Sprite::createWithSpriteFrameName("no_such_frame.png"));
  EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("no/such/sheet.plist"), 0u);
  EXPECT_FALSE(Sprite::createWithTexture(nullptr));
}

TEST(EngineHost, HeadlessRunWritesAScreenshot) {
  // A folder of this process: another checkout's suite running beside this one writes its own.
  const std::string dir = testsupport::scratchDir("host_shot", testing::TempDir());
  const std::string out = dir + "/host_shot.png";
  const std::string cmd = std::string(LUMORA_HOST_PATH) + " --headless --frames 3 --data-dir " + dir +
                          "/hostdata --screenshot " + out + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  SDL_Surface* image = IMG_Load(out.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 640);
  EXPECT_EQ(image->h, 960);
  SDL_FreeSurface(image);
}

TEST(EngineHost, BadOptionsAreRefused) {
  const std::string cmd = std::string(LUMORA_HOST_PATH) + " --frames many 2>/dev/null";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit code of 2 comes back as
  // 512, and WEXITSTATUS extracts the 2. A host the shell could not find would give 127 instead.
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
