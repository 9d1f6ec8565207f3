// Draw nodes: filled rectangles, outlines, polygons, dots and segments, probed on a headless
// frame, with the node's transform, tint and opacity applied.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "engine/EffectsFixture.h"
#include "engine/DrawNode.h"

using namespace engine;
using effects_test::near;
using effects_test::Pixels;

namespace {

// Float colours, 0 to 1, go into the draw calls; their 8-bit twins below are what probes compare
// with frame pixels.
const Color4F kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};
const Color4B kGreenPx{0, 255, 0, 255}, kWhitePx{255, 255, 255, 255}, kBlackPx{0, 0, 0, 255};

struct ShapeProbe {
  float x, y;
  // Compared on red, green and blue only: near() ignores alpha.
  Color4B expected;
};

struct ShapeCase {
  const char* name;
  // A plain function pointer, so a case's lambda can't capture anything; its sizes and colours
  // must be literals or namespace constants.
  void (*draw)(DrawNode&);
  std::vector<ShapeProbe> probes;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class EffectsDrawNodeShapes : public effects_test::EffectsFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(EffectsDrawNodeShapes, PixelsWhereTheShapeIs) {
  RefPtr<DrawNode> shapes = DrawNode::create();
  GetParam().draw(*shapes);
  scene->addChild(shapes);
  frame();
  surface->screenshot(outPath(std::string("drawnode-") + GetParam().name + ".png"));
  const Pixels pixels(surface->renderer());
  for (const ShapeProbe& p : GetParam().probes) {
    // Design y runs up and pixel rows run down, two pixels to a unit: on the 960-row canvas (150,
    // 100) reads column 300, row 760.
    const Color4B got = pixels.atDesign(p.x, p.y);
    EXPECT_TRUE(near(got, p.expected, 4)) << "at " << Vec2{p.x, p.y} << " got " << got << " want " << p.expected;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectsDrawNodeShapes,
    ::testing::Values(
        ShapeCase{"solid rectangle, corners either way round",
                  [](DrawNode& d) { d.drawSolidRect({200, 150}, {100, 50}, kGreen); },
                  {{150, 100, kGreenPx}, {101, 51, kGreenPx}, {199, 149, kGreenPx}, {98, 100, kBlackPx},
                   {150, 152, kBlackPx}}},
        ShapeCase{"rectangle outline",
                  [](DrawNode& d) { d.drawRect({100, 100}, {200, 200}, 4, kWhite); },
                  {{100, 150, kWhitePx}, {150, 199, kWhitePx}, {101, 101, kWhitePx}, {150, 150, kBlackPx},
                   {95, 150, kBlackPx}}},
        ShapeCase{"triangle polygon",
                  [](DrawNode& d) { d.drawSolidPolygon({{100, 100}, {200, 100}, {150, 200}}, kGreen); },
                  {{150, 110, kGreenPx}, {150, 190, kGreenPx}, {110, 180, kBlackPx}, {190, 180, kBlackPx}}},
        ShapeCase{"polygon with a border",
                  [](DrawNode& d) {
                    const Vec2 square[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
                    // The white probe at x = 197 lies 3 units inside the square's edge, so the
                    // border has to cover part of the fill and not just surround it.
                    d.drawPolygon(square, 4, kGreen, 6, kWhite);
                  },
                  {{150, 150, kGreenPx}, {100, 150, kWhitePx}, {197, 150, kWhitePx}, {150, 94, kBlackPx}}},
        ShapeCase{"half-transparent fill blends",
                  [](DrawNode& d) { d.drawSolidRect({10, 10}, {60, 60}, {1, 0, 0, 0.5f}); },
                  {{35, 35, {128, 0, 0, 255}}}},
        ShapeCase{"dot and segment",
                  [](DrawNode& d) {
                    // (76, 316) is 16 units off on both axes, about 22.6 from the centre, so it
                    // stays black for a disc of radius 20 but would fail for a square.
                    d.drawDot({60, 300}, 20, kGreen);
                    // The probe at x = 253 is 3 units past the end point: the segment must reach
                    // beyond its ends by some of its radius.
                    d.drawSegment({150, 300}, {250, 300}, 5, kWhite);
                  },
                  {{60, 300, kGreenPx}, {60, 318, kGreenPx}, {76, 316, kBlackPx}, {200, 300, kWhitePx},
                   {200, 308, kBlackPx}, {253, 300, kWhitePx}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores here, and names must be unique, so
      // two cases may not differ in punctuation alone.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

using EffectsDrawNode = effects_test::EffectsFixture;

TEST_F(EffectsDrawNode, TransformTintAndOpacityApply) {
  RefPtr<DrawNode> shapes = DrawNode::create();
  shapes->drawSolidRect({-20, -10}, {20, 10}, kWhite);
  shapes->setPosition(160, 240);
  // With the doubling, the shape covers x 140..180 and y 200..280. Unturned it would span x
  // 120..200 and y 220..260, so the probes at (160, 278) and (185, 240) would both fail.
  shapes->setRotation(90);  // 40 wide becomes 40 tall
  shapes->setScale(2);
  shapes->setColor({255, 0, 0});
  scene->addChild(shapes);
  frame();
  {
    const Pixels pixels(surface->renderer());
    EXPECT_TRUE(near(pixels.atDesign(160, 278), {255, 0, 0, 255})) << "tinted red, turned and doubled";
    EXPECT_TRUE(near(pixels.atDesign(178, 240), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixels.atDesign(185, 240), kBlackPx));
  }
  shapes->setOpacity(0);
  frame();
  // Pixels holds a copy of one frame, so the faded shape needs a fresh read after the second
  // frame().
  EXPECT_TRUE(near(Pixels(surface->renderer()).atDesign(160, 240), kBlackPx));
}

TEST_F(EffectsDrawNode, ReportsRectanglesOnlyWhileEveryShapeIsOne) {
  RefPtr<DrawNode> shapes = DrawNode::create();
  EXPECT_TRUE(shapes->isEmpty());
  shapes->drawSolidRect({0, 0}, {10, 20}, {1, 1, 1, 0.5f});
  const Vec2 square[4] = {{30, 30}, {30, 40}, {40, 40}, {40, 30}};  // wound the other way
  // The zero-width border is fully transparent, yet the minimum alpha expected below is 0.5: a
  // border that isn't drawn must not count.
  shapes->drawPolygon(square, 4, kWhite, 0, {0, 0, 0, 0});
  std::vector<Rect> rects;
  // Starts below the expected 0.5, so a call that merely lowered the value passed in would leave 0
  // and fail.
  float minAlpha = 0;
  ASSERT_TRUE(shapes->getSolidRects(rects, minAlpha));
  // Stops the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], Rect(0, 0, 10, 20));
  EXPECT_EQ(rects[1], Rect(30, 30, 10, 10));
  EXPECT_FLOAT_EQ(minAlpha, 0.5f);
  EXPECT_EQ(shapes->getShapeBounds(), Rect(0, 0, 40, 40));

  // One triangle is enough to turn the answer to false, though both rectangles are still there.
  shapes->drawTriangle({0, 0}, {5, 0}, {0, 5}, kWhite);
  rects.clear();
  EXPECT_FALSE(shapes->getSolidRects(rects, minAlpha));
  shapes->clear();
  EXPECT_TRUE(shapes->isEmpty());
  // rects isn't emptied again before this call, so the last check also fails if rectangles from
  // the refused call are still in it. A node without shapes counts as all rectangles.
  EXPECT_TRUE(shapes->getSolidRects(rects, minAlpha));
  EXPECT_TRUE(rects.empty());
}

TEST_F(EffectsDrawNode, RefusesPolygonsOfFewerThanThreePoints) {
  // Must exist before the draw call, as it collects only lines logged during its lifetime.
  const effects_test::LogCapture log;
  RefPtr<DrawNode> shapes = DrawNode::create();
  const Vec2 two[2] = {{0, 0}, {10, 10}};
  shapes->drawPolygon(two, 2, kWhite, 0, kWhite);
  EXPECT_TRUE(shapes->isEmpty());
  EXPECT_TRUE(log.has("at least 3 points"));
}

}  // namespace
