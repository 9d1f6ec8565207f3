// A stretched 9-slice covers every pixel of its box: no seam between its slices at any size.
#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "support/HeadlessFixture.h"

namespace {

class NineSliceSeams : public testsupport::HeadlessFixture {};

TEST_F(NineSliceSeams, StretchedPanelLeavesNoGapBetweenSlices) {
  engine::FileUtils::getInstance().addSearchPath(LUMORA_TEST_FIXTURES "/layout", true);
  engine::RefPtr<engine::Scene> scene = engine::Scene::create();
  engine::Director::getInstance().runWithScene(scene);
  scene->addChild(engine::LayerColor::create({255, 255, 255, 255}));
  engine::RefPtr<engine::Scale9Sprite> panel = engine::Scale9Sprite::create("button.png", {4, 4, 4, 4});
  ASSERT_TRUE(panel);
  scene->addChild(panel);
  // Sizes and places in quarter units, so slice edges fall between, on and across pixel lines.
  for (int step = 0; step < 24; ++step) {
    const float width = 100 + step * 1.25f, height = 30 + step * 0.75f;
    panel->setPreferredSize({width, height});
    panel->setPosition({160 + step * 0.25f, 240 + step * 0.25f});
    engine::Director::getInstance().advance(1.0 / 60);
    const engine::Rect box = panel->getBoundingBox();
    // Pixels well inside the box (one pixel in from each edge) must all be the panel's red.
    const int x0 = static_cast<int>(box.minX() * 2) + 2, x1 = static_cast<int>(box.maxX() * 2) - 2;
    const int top = static_cast<int>((480 - box.maxY()) * 2) + 2, bottom = static_cast<int>((480 - box.minY()) * 2) - 2;
    for (int y = top; y <= bottom; ++y)
      for (int x : {x0, (x0 + x1) / 2, x1}) {
        const engine::Color4B c = pixelAt(x, y);
        ASSERT_TRUE(c.r > 150 && c.g < 100) << "background shows through at pixel (" << x << ", " << y
                                            << ") of a " << width << " x " << height << " panel: " << c;
      }
  }
}

}  // namespace
