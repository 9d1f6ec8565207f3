// 9-slice sprites: corners keep their size while the middle stretches, from files and (rotated) sheet frames.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/Scale9Sprite.h"
#include "engine/TextureCache.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::Frame;
using labels_test::LabelsFixture;

namespace {

// Builds one nine-colour picture, shows it as a stretched 9-slice and probes which colour lands
// where, so a slice of the wrong size or in the wrong place shows as a wrong colour. make()
// produces the sprite from a file, a sheet frame or a rotated sheet frame, place() sizes it and
// adds it to the scene, and the test then calls drawFrame() before it reads a Frame from the
// renderer. The same probes run for all three sources, which must therefore look alike. The
// picture is laid out in pixels, two to a unit, while sizes and probes are in units.
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
constexpr Color4B kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255}, kGrey{128, 128, 128, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// A 30 x 36 px picture (15 x 18 units): 10 x 12 px corners, magenta side edges, cyan top and bottom edges,
// a grey middle. (x, y) from the top-left.
constexpr int kW = 30, kH = 36;
Color4B picture(int x, int y) {
  // Pixel (12, 30) falls in column 1 and row 2, the cyan bottom edge. Row 0 is the top of the
  // picture, although probes count y upwards.
  const int col = x < 10 ? 0 : x < 20 ? 1 : 2;
  const int row = y < 12 ? 0 : y < 24 ? 1 : 2;
  static constexpr Color4B grid[3][3] = {{kBlue, kCyan, kYellow}, {kMagenta, kGrey, kMagenta}, {kRed, kCyan, kGreen}};
  return grid[row][col];
}

bool near(Color4B a, Color4B b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string show(Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

enum class Source { File, Frame, RotatedFrame };

struct SourceCase {
  const char* name;
  Source source;
};
// Shows the case by its name in test output.
inline void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class LabelsNineSlice : public LabelsFixture, public ::testing::WithParamInterface<SourceCase> {
 protected:
  // The picture alone in a file, or inside a larger sheet (stored a quarter turn clockwise when rotated).
  RefPtr<Scale9Sprite> make(Source source) {
    if (source == Source::File) {
      if (!labels_test::writePng(scratch("panel.png"), kW, kH, picture)) return nullptr;
      return Scale9Sprite::create(scratch("panel.png"));
    }
    const bool rotated = source == Source::RotatedFrame;
    const int ox = 4, oy = 6;
    const std::string sheet = scratch(rotated ? "sheet-rotated.png" : "sheet.png");
    const bool written = labels_test::writePng(sheet, 48, 48, [&](int x, int y) -> Color4B {
      const int rx = x - ox, ry = y - oy;
      // The stored block is 36 wide and 30 high, with the sides swapped. Its top-left pixel, rx =
      // 0 and ry = 0, takes picture(0, 35), the red bottom-left corner, and its top-right one, rx
      // = 35, takes picture(0, 0), the blue top-left corner: a quarter turn clockwise.
      if (rotated && rx >= 0 && rx < kH && ry >= 0 && ry < kW) return picture(ry, kH - 1 - rx);
      if (!rotated && rx >= 0 && rx < kW && ry >= 0 && ry < kH) return picture(rx, ry);
      return {255, 255, 255, 255};  // sheet neighbours that must never show
    });
    if (!written) return nullptr;
    RefPtr<Texture> texture = TextureCache::getInstance().addImage(sheet);
    if (!texture) return nullptr;
    // The rectangle starts where the block is stored but keeps the upright size of 30 x 36 in both
    // cases; the rotated flag alone tells that the sheet holds it turned.
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture.get(), Rect(ox, oy, kW, kH), rotated, {0, 0}, Size(kW, kH));
    SpriteFrameCache::getInstance().addSpriteFrame(frame.get(), "labels-panel.png");
    return Scale9Sprite::createWithSpriteFrameName("labels-panel.png");
  }
  RefPtr<Scale9Sprite> place(Source source, Size size) {
    RefPtr<Scale9Sprite> sprite = make(source);
    if (!sprite) return nullptr;
    // With the bottom-left corner as anchor at (20, 20), a point of the sprite lies at 20 plus its
    // own coordinates. expectProbes adds the same 20, so a new position has to be changed there
    // too.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(20, 20);
    sprite->setPreferredSize(size);
    scene->addChild(sprite);
    return sprite;
  }
};

struct Probe {
  float x, y;  // in the sprite's own space
  Color4B expected;
  const char* what;
};

// Uses EXPECT rather than ASSERT, so one wrong colour does not hide the results of the probes
// after it.
void expectProbes(const Frame& frame, const char* name, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) {
    const Color4B seen = frame.atDesign(20 + p.x, 20 + p.y);
    EXPECT_TRUE(near(seen, p.expected)) << name << ": " << p.what << " " << show(seen);
  }
}

TEST_P(LabelsNineSlice, CornersKeepTheirSizeWhenStretched) {
  const SourceCase& c = GetParam();
  RefPtr<Scale9Sprite> sprite = place(c.source, {100, 60});
  ASSERT_TRUE(sprite);
  // The picture is 30 x 36 pixels, so 15 x 18 units, and a third of that is a 5 x 6 corner. The
  // probes sit half a unit either side of the slice borders: 4.5 and 5.5 around x = 5, 94.5 and
  // 95.5 around 100 - 5 = 95, 5.5 and 6.5 around y = 6.
  EXPECT_EQ(sprite->getOriginalSize(), Size(15, 18));
  drawFrame();
  const Frame frame(surface->renderer());
  // Default caps: a third each way, 5 units across and 6 up.
  expectProbes(frame, c.name,
               {{2.5f, 3, kRed, "bottom-left corner"},
                {97.5f, 3, kGreen, "bottom-right corner"},
                {2.5f, 57, kBlue, "top-left corner"},
                {97.5f, 57, kYellow, "top-right corner"},
                {4.5f, 3, kRed, "corner still 5 units wide"},
                {5.5f, 3, kCyan, "bottom edge starts after the corner"},
                {94.5f, 3, kCyan, "bottom edge ends before the corner"},
                {95.5f, 3, kGreen, "right corner 5 units wide"},
                {2.5f, 5.5f, kRed, "corner still 6 units high"},
                {2.5f, 6.5f, kMagenta, "side edge starts above the corner"},
                {97.5f, 53.5f, kMagenta, "side edge ends below the top corner"},
                {50, 30, kGrey, "the middle"},
                {50, 59.5f, kCyan, "top edge"},
                {100.5f, 30, kBlack, "nothing outside"},
                {50, 60.5f, kBlack, "nothing above"}});
}

TEST_P(LabelsNineSlice, CornersShrinkTogetherWhenTheSizeIsTooSmall) {
  const SourceCase& c = GetParam();
  // The corners want 10 units across but get 6, so 5 shrinks to 3; they want 12 up but get 8, so 6
  // shrinks to 4. Nothing is left for the edges or the middle, and the four probes sit at the
  // centres of the 3 x 4 corners.
  RefPtr<Scale9Sprite> sprite = place(c.source, {6, 8});
  ASSERT_TRUE(sprite);
  drawFrame();
  const Frame frame(surface->renderer());
  // Caps 5 + 5 across 6 units and 6 + 6 up 8 units: each corner takes half.
  expectProbes(frame, c.name,
               {{1.5f, 2, kRed, "bottom-left"},
                {4.5f, 2, kGreen, "bottom-right"},
                {1.5f, 6, kBlue, "top-left"},
                {4.5f, 6, kYellow, "top-right"},
                {6.5f, 4, kBlack, "outside"}});
}

// The last argument turns each case's name into part of the test's name, where googletest accepts
// letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Sources, LabelsNineSlice,
                         ::testing::Values(SourceCase{"file", Source::File}, SourceCase{"frame", Source::Frame},
                                           SourceCase{"rotated_frame", Source::RotatedFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

using LabelsNineSliceOptions = LabelsNineSlice;

// A plain TEST_F has no parameter, so the source is passed to place() directly and GetParam() must
// not be called here.
TEST_F(LabelsNineSliceOptions, CustomInsetsTintAndOpacity) {
  RefPtr<Scale9Sprite> sprite = place(Source::File, {100, 60});
  ASSERT_TRUE(sprite);
  // Caps of 2 units keep only part of each corner block; the rest of the block stretches.
  sprite->setCapInsets({2, 2, 2, 2});
  sprite->setColor({128, 128, 128});
  drawFrame();
  {
    const Frame frame(surface->renderer());
    // With caps of 2 units, (1, 1) lies in the corner slice and (3, 1) in the bottom edge slice,
    // whose picture begins with the remaining 3 units of the red block. The tint scales red to 255
    // * 128 / 255 = 128.
    expectProbes(frame, "insets", {{1, 1, {128, 0, 0, 255}, "tinted corner"}, {3, 1, {128, 0, 0, 255}, "stretched corner block"}});
  }
  sprite->setCapInsets({100, 100, 100, 100});
  sprite->setColor({255, 255, 255});
  drawFrame();
  EXPECT_GT(labels_test::findInk(Frame(surface->renderer())).count, 0) << "insets past the picture are clamped";
  sprite->setOpacity(0);
  drawFrame();
  // Full transparency must leave no ink at all, which also shows that the ink counted before came
  // from the sprite.
  EXPECT_EQ(labels_test::findInk(Frame(surface->renderer())).count, 0);
}

}  // namespace
