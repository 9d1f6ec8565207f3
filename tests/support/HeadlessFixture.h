// HeadlessFixture: a software-rendered 640 x 960 canvas and a clean director per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Director.h"
#include "engine/RenderSurface.h"

namespace testsupport {

class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = engine::RenderSurface::createHeadless(640, 960);
    ASSERT_TRUE(surface);
    auto& director = engine::Director::getInstance();
    director.reset();
    director.setFrameSize(640, 960);
    director.setRenderer(&surface->renderer());
  }
  void TearDown() override {
    auto& director = engine::Director::getInstance();
    director.reset();
    director.setRenderer(nullptr);
    surface.reset();
  }
  // Colour of one pixel of the last frame, in pixels from the top-left.
  engine::Color4B pixelAt(int x, int y) const;
  // Colour at a design-space point (y up).
  engine::Color4B pixelAtDesign(float x, float y) const;

  std::unique_ptr<engine::RenderSurface> surface;
};

}  // namespace testsupport
