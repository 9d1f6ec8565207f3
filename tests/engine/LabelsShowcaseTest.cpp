// Every label kind and the 9-slice sprite in one frame, saved as a PNG to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/Scale9Sprite.h"
#include "engine/LabelsTestSupport.h"

using namespace engine;
using labels_test::findInk;
using labels_test::Frame;
using labels_test::LabelsFixture;
using labels_test::pixelRectOf;

namespace {

using LabelsShowcase = LabelsFixture;

// Draws its own small images, builds one node of each kind from them and from system fonts, and
// renders everything in a single frame. The images have to be written before the create calls that
// load them. The frame is saved for a person to look at, and then the rectangles of four nodes are
// checked for ink.
TEST_F(LabelsShowcase, EveryKindDrawsInItsOwnPlace) {
  ASSERT_TRUE(copyFixture("tiny.fnt", "tiny.fnt"));
  // Two 8 x 12 patches and one 6 x 8 patch in separate colours on a transparent ground, so
  // mixed-up glyphs are easy to see.
  ASSERT_TRUE(labels_test::writePng(scratch("tiny.png"), 64, 32, [](int x, int y) -> Color4B {
    if (y < 12 && x < 16) return x < 8 ? Color4B{255, 80, 80, 255} : Color4B{80, 255, 80, 255};
    if (y < 8 && x >= 16 && x < 22) return {80, 160, 255, 255};
    return {0, 0, 0, 0};
  }));
  ASSERT_TRUE(labels_test::writePng(scratch("digits.png"), 300, 40, [](int x, int y) -> Color4B {
    // Ten 30 x 40 cells, each digit drawn as that many bars.
    const int digit = x / 30, inCell = x % 30;
    // Bars are 2 pixels wide with a 1-pixel gap. Digit 5 fills columns 0 to 14 of its cell with
    // five bars, digit 0 has none, and nine bars take 27 of the 30 columns.
    const bool bar = inCell / 3 < digit && inCell % 3 != 2 && y > 4 && y < 36;
    return bar ? Color4B{255, 220, 60, 255} : Color4B{60, 40, 0, 255};
  }));
  ASSERT_TRUE(labels_test::writePng(scratch("panel.png"), 30, 30, [](int x, int y) -> Color4B {
    const bool border = x < 4 || y < 4 || x >= 26 || y >= 26;
    return border ? Color4B{230, 230, 255, 255} : Color4B{60, 60, 140, 230};
  }));

  RefPtr<Scale9Sprite> panel = Scale9Sprite::create(scratch("panel.png"));
  RefPtr<Label> title = Label::createWithSystemFont("Level 12 complete!", "Arial", 22);
  RefPtr<Label> toast = Label::createWithSystemFont("Tap two pieces to swap them.\nMatch three to clear.", "Helvetica",
                                                    14, {200, 80}, TextHAlignment::Center, TextVAlignment::Center);
  RefPtr<Label> chinese = Label::createWithSystemFont("关卡完成！获得三颗星", "Arial", 18, {150, 0});
  RefPtr<LabelBMFont> bitmap = LabelBMFont::create("ABC\nCAB", scratch("tiny.fnt"), TextHAlignment::Center);
  // The 15 x 20 units match the 30 x 40 pixel cells at two pixels per unit. Counting starts at
  // '0', so '3' picks cell 3.
  RefPtr<LabelAtlas> digits = LabelAtlas::create("3579", scratch("digits.png"), 15, 20, '0');
  ASSERT_TRUE(panel && title && toast && chinese && bitmap && digits);
  panel->setPreferredSize({240, 110});
  panel->setPosition(160, 380);
  toast->setPosition(160, 380);
  title->setPosition(160, 450);
  title->setTextColor({255, 230, 120});
  chinese->setPosition(160, 280);
  bitmap->setScale(3);
  bitmap->setPosition(80, 170);
  digits->setPosition(220, 170);
  digits->setScale(1.5f);
  // The element type is spelled out because the pointers have different types. The panel goes in
  // before the toast that shares its position, so the text lies on top.
  for (Node* n : std::initializer_list<Node*>{panel.get(), toast.get(), title.get(), chinese.get(), bitmap.get(),
                                              digits.get()})
    scene->addChild(n);
  drawFrame();

  // The fixed name means each run overwrites the previous picture.
  const std::string out = (std::filesystem::temp_directory_path() / "lumora-labels-showcase.png").string();
  EXPECT_TRUE(surface->screenshot(out));
  std::cout << "label showcase: " << out << "\n";
  const Frame frame(surface->renderer());
  // Panel and toast are left out: they overlap, so ink found there could belong to either.
  for (Node* n : std::initializer_list<Node*>{title.get(), chinese.get(), bitmap.get(), digits.get()}) {
    const labels_test::PixelRect r = pixelRectOf(*n);
    EXPECT_GT(findInk(frame, r.x0, r.y0, r.x1, r.y1).count, 50);
  }
}

}  // namespace
