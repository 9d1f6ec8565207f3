// Clipping on the software renderer: plain, inverted and alpha-tested stencils made of draw
// nodes, sprites and colour layers, probed pixel by pixel on a headless frame.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "engine/EffectsFixture.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using namespace engine;
using effects_test::near;
using effects_test::Pixels;
using effects_test::solidTexture;

namespace {

const Color4B kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255}, kBlue{0, 0, 255, 255};

// A 20 x 20-unit opaque sprite centred on a point, as the board's cell masks are.
RefPtr<Sprite> cellMask(float x, float y) {
  RefPtr<Sprite> s = Sprite::createWithTexture(solidTexture(40, 40, {255, 255, 255, 255}).get());
  s->setPosition(x, y);
  return s;
}

RefPtr<Node> rectangle() {
  RefPtr<DrawNode> d = DrawNode::create();
  d->drawSolidRect({100, 100}, {200, 200}, {1, 1, 1, 1});
  return d;
}

// Three of the four cells of a 2 x 2 block from (100, 100) to (140, 140): the top right is missing.
RefPtr<Node> threeCells() {
  RefPtr<Node> n = Node::create();
  n->addChild(cellMask(110, 110));
  n->addChild(cellMask(130, 110));
  n->addChild(cellMask(110, 130));
  return n;
}

// A 40-unit square turned 45 degrees about (160, 240): a diamond reaching 28 units out.
RefPtr<Node> diamond() {
  RefPtr<Sprite> s = Sprite::createWithTexture(solidTexture(80, 80, {255, 255, 255, 255}).get());
  s->setPosition(160, 240);
  s->setRotation(45);
  return s;
}

RefPtr<Node> triangle() {
  RefPtr<DrawNode> d = DrawNode::create();
  d->drawSolidPolygon({{100, 100}, {200, 100}, {150, 200}}, {1, 1, 1, 1});
  return d;
}

// bands.png at (160, 240): 30 x 10 units, alpha 255 for x 145..155, 100 for 155..165, 0 for 165..175.
RefPtr<Node> bands() {
  RefPtr<Sprite> s = Sprite::create("bands.png");
  if (s) s->setPosition(160, 240);
  return s;
}

// A colour layer and a rectangle beside it, under an empty layer: stencils are whole trees.
RefPtr<Node> layerTree() {
  RefPtr<Layer> root = Layer::create();
  RefPtr<LayerColor> left = LayerColor::create({0, 0, 0, 255}, 40, 40);
  left->setPosition(20, 20);
  root->addChild(left);
  RefPtr<DrawNode> right = DrawNode::create();
  right->drawSolidRect({100, 20}, {140, 60}, {1, 1, 1, 1});
  root->addChild(right);
  return root;
}

RefPtr<Node> nothing() { return Node::create(); }

struct Probe {
  float x, y;
  bool shown;  // the clipped content (red) shows here, else the black background
};

struct ClipCase {
  const char* name;
  RefPtr<Node> (*stencil)();
  bool inverted;
  float threshold;
  Vec2 clipPosition;  // where the clipping node sits: its stencil moves with it
  ClippingNode::ClipPath path;
  std::vector<Probe> probes;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class EffectsClipping : public effects_test::EffectsFixture, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(EffectsClipping, ContentShowsOnlyWhereTheStencilSays) {
  const ClipCase& c = GetParam();
  RefPtr<Node> stencil = c.stencil();
  ASSERT_TRUE(stencil);
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil.get());
  clip->setInverted(c.inverted);
  clip->setAlphaThreshold(c.threshold);
  clip->setPosition(c.clipPosition);
  RefPtr<LayerColor> content = LayerColor::create(kRed);
  content->setPosition(-c.clipPosition.x, -c.clipPosition.y);  // the whole screen whatever the offset
  clip->addChild(content);
  scene->addChild(clip);
  frame();
  surface->screenshot(outPath(std::string("clip-") + c.name + ".png"));
  EXPECT_EQ(clip->getLastClipPath(), c.path);
  const Pixels pixels(surface->renderer());
  for (const Probe& p : c.probes) {
    const Color4B got = pixels.atDesign(p.x, p.y);
    EXPECT_TRUE(near(got, p.shown ? kRed : kBlack)) << "at " << Vec2{p.x, p.y} << " got " << got << ", want "
                                                    << (p.shown ? "content" : "background");
  }
}

using Path = ClippingNode::ClipPath;
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectsClipping,
    ::testing::Values(
        ClipCase{"rectangle", rectangle, false, 1, {0, 0}, Path::Rectangles,
                 {{150, 150, true}, {101, 101, true}, {199, 199, true}, {50, 50, false}, {250, 150, false},
                  {150, 250, false}, {98, 150, false}}},
        ClipCase{"inverted rectangle", rectangle, true, 1, {0, 0}, Path::Rectangles,
                 {{150, 150, false}, {101, 199, false}, {50, 50, true}, {250, 250, true}, {150, 98, true},
                  {310, 470, true}}},
        ClipCase{"three cells", threeCells, false, 1, {0, 0}, Path::Rectangles,
                 {{105, 105, true}, {135, 105, true}, {105, 135, true}, {135, 135, false}, {145, 110, false},
                  {110, 95, false}}},
        ClipCase{"stencil moves with the node", rectangle, false, 1, {50, 0}, Path::Rectangles,
                 {{225, 150, true}, {160, 150, true}, {125, 150, false}, {255, 150, false}}},
        ClipCase{"colour layer and rectangle", layerTree, false, 1, {0, 0}, Path::Rectangles,
                 {{40, 40, true}, {120, 40, true}, {80, 40, false}, {40, 70, false}}},
        ClipCase{"turned sprite", diamond, false, 1, {0, 0}, Path::Mask,
                 {{160, 240, true}, {185, 240, true}, {160, 215, true}, {178, 258, false}, {142, 222, false},
                  {200, 240, false}}},
        ClipCase{"inverted turned sprite", diamond, true, 1, {0, 0}, Path::Mask,
                 {{160, 240, false}, {185, 240, false}, {178, 258, true}, {142, 222, true}, {10, 10, true}}},
        ClipCase{"triangle", triangle, false, 1, {0, 0}, Path::Mask,
                 {{150, 120, true}, {150, 190, true}, {110, 190, false}, {190, 190, false}, {150, 95, false}}},
        ClipCase{"alpha test off: the whole picture counts", bands, false, 1, {0, 0}, Path::Rectangles,
                 {{150, 240, true}, {160, 240, true}, {170, 240, true}, {180, 240, false}, {160, 250, false}}},
        ClipCase{"threshold 0: only clear pixels drop out", bands, false, 0, {0, 0}, Path::Mask,
                 {{150, 240, true}, {160, 240, true}, {170, 240, false}, {180, 240, false}}},
        ClipCase{"threshold 0.5: faint pixels drop out", bands, false, 0.5f, {0, 0}, Path::Mask,
                 {{150, 240, true}, {160, 240, false}, {170, 240, false}}},
        ClipCase{"threshold 0.5 inverted", bands, true, 0.5f, {0, 0}, Path::Mask,
                 {{150, 240, false}, {160, 240, true}, {170, 240, true}, {100, 100, true}}},
        ClipCase{"threshold with an opaque picture", threeCells, false, 0.5f, {0, 0}, Path::Rectangles,
                 {{105, 105, true}, {135, 135, false}}},
        ClipCase{"empty stencil hides everything", nothing, false, 1, {0, 0}, Path::Rectangles,
                 {{10, 10, false}, {160, 240, false}, {310, 470, false}}},
        ClipCase{"empty inverted stencil hides nothing", nothing, true, 1, {0, 0}, Path::Rectangles,
                 {{10, 10, true}, {160, 240, true}, {310, 470, true}}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

using EffectsClippingScene = effects_test::EffectsFixture;

// The board: a piece made above its cell shows only the part that has entered the cell.
TEST_F(EffectsClippingScene, PieceAppearsAsItEntersItsCell) {
  RefPtr<Node> cells = Node::create();
  cells->addChild(cellMask(110, 110));
  cells->addChild(cellMask(110, 130));
  RefPtr<ClippingNode> clip = ClippingNode::create(cells.get());
  RefPtr<Sprite> piece = Sprite::createWithTexture(solidTexture(40, 40, kRed).get());
  clip->addChild(piece);
  scene->addChild(clip);

  piece->setPosition(110, 160);  // wholly above the top cell (which ends at y = 140)
  frame();
  EXPECT_TRUE(near(Pixels(surface->renderer()).atDesign(110, 160), kBlack));

  piece->setPosition(110, 145);  // its lower quarter, y 135..140, has entered
  frame();
  {
    const Pixels pixels(surface->renderer());
    EXPECT_TRUE(near(pixels.atDesign(110, 137), kRed));
    EXPECT_TRUE(near(pixels.atDesign(110, 142), kBlack));
    EXPECT_TRUE(near(pixels.atDesign(110, 152), kBlack));
  }
  piece->setPosition(110, 130);
  frame();
  EXPECT_TRUE(near(Pixels(surface->renderer()).atDesign(110, 130), kRed));
}

// The tutorial: a dark layer over the board leaves its window clear.
TEST_F(EffectsClippingScene, InvertedDarkeningLeavesItsWindowClear) {
  RefPtr<LayerColor> board = LayerColor::create(kBlue);
  scene->addChild(board);
  RefPtr<DrawNode> window = DrawNode::create();
  window->drawSolidRect({50, 100}, {120, 135}, {1, 1, 1, 1});
  RefPtr<ClippingNode> clip = ClippingNode::create(window.get());
  clip->setInverted(true);
  clip->addChild(LayerColor::create({0, 0, 0, 200}));
  scene->addChild(clip);
  frame();
  surface->screenshot(outPath("clip-tutorial.png"));
  const Pixels pixels(surface->renderer());
  EXPECT_TRUE(near(pixels.atDesign(80, 120), kBlue)) << "the window stays clear";
  EXPECT_TRUE(near(pixels.atDesign(20, 120), {0, 0, 55, 255}, 4)) << "darkened outside";
  EXPECT_TRUE(near(pixels.atDesign(80, 300), {0, 0, 55, 255}, 4));
}

// Through a mask, half-transparent content still blends with what lies beneath it.
TEST_F(EffectsClippingScene, MaskKeepsBlendingAndWhatLiesOutside) {
  scene->addChild(LayerColor::create(kBlue));
  RefPtr<ClippingNode> clip = ClippingNode::create(diamond().get());
  clip->addChild(LayerColor::create({255, 0, 0, 128}));
  scene->addChild(clip);
  frame();
  ASSERT_EQ(clip->getLastClipPath(), ClippingNode::ClipPath::Mask);
  const Pixels pixels(surface->renderer());
  EXPECT_TRUE(near(pixels.atDesign(160, 240), {128, 0, 127, 255}, 4)) << pixels.atDesign(160, 240);
  EXPECT_TRUE(near(pixels.atDesign(200, 240), kBlue)) << pixels.atDesign(200, 240);
}

// Clipping is drawn the same inside an off-screen image (both ways of cutting).
TEST_F(EffectsClippingScene, ClipsInsideARenderTexture) {
  RefPtr<Node> root = Node::create();
  RefPtr<ClippingNode> byRects = ClippingNode::create(rectangle().get());
  byRects->addChild(LayerColor::create(kRed));
  RefPtr<ClippingNode> byMask = ClippingNode::create(diamond().get());
  byMask->addChild(LayerColor::create(kBlue));
  root->addChild(byRects);
  root->addChild(byMask);
  RefPtr<RenderTexture> image = RenderTexture::create(320, 480);
  ASSERT_TRUE(image);
  image->beginWithClear(kBlack);
  image->render(root.get());
  image->end();
  const Pixels pixels(image->newImage());
  ASSERT_TRUE(pixels.valid());
  EXPECT_TRUE(near(pixels.atDesign(150, 150), kRed));
  EXPECT_TRUE(near(pixels.atDesign(50, 50), kBlack));
  EXPECT_TRUE(near(pixels.atDesign(160, 240), kBlue));
  EXPECT_TRUE(near(pixels.atDesign(200, 240), kBlack));
  EXPECT_TRUE(near(pixels.atDesign(178, 258), kBlack));
}

// An outer clip rectangle (a scroll view) still bounds what a clipping node inside shows.
TEST_F(EffectsClippingScene, MaskStaysInsideAnOuterClip) {
  RefPtr<ClippingNode> clip = ClippingNode::create(diamond().get());
  clip->setInverted(true);
  clip->addChild(LayerColor::create(kRed));
  Renderer& renderer = surface->renderer();
  renderer.beginFrame();
  renderer.pushClipRect({100, 200, 50, 80});
  clip->visit(renderer, DrawContext{});
  renderer.popClipRect();
  renderer.endFrame();
  EXPECT_EQ(clip->getLastClipPath(), ClippingNode::ClipPath::Mask);
  const Pixels pixels(renderer);
  EXPECT_TRUE(near(pixels.atDesign(110, 210), kRed)) << "inside the outer clip, outside the diamond";
  EXPECT_TRUE(near(pixels.atDesign(90, 210), kBlack)) << "outside the outer clip";
  EXPECT_TRUE(near(pixels.atDesign(145, 240), kBlack)) << "inside the diamond";
}

// A stencil's own actions run while the clipping node is on the running scene.
TEST_F(EffectsClippingScene, StencilEntersAndLeavesWithItsNode) {
  RefPtr<Node> stencil = rectangle();
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil.get());
  scene->addChild(clip);
  EXPECT_TRUE(stencil->isRunning());
  clip->removeFromParent();
  EXPECT_FALSE(stencil->isRunning());
}

}  // namespace
