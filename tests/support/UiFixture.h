// UiFixture: a headless canvas, a running scene and clean touch and text-input dispatchers.
#pragma once

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/TextField.h"
#include "engine/Touch.h"
#include "support/HeadlessFixture.h"

namespace uitest {

class UiFixture : public testsupport::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    engine::TouchDispatcher::getInstance().reset();
    engine::TextInputDispatcher::getInstance().reset();
    scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
  }
  void TearDown() override {
    engine::TouchDispatcher::getInstance().reset();
    engine::TextInputDispatcher::getInstance().reset();
    scene.reset();
    HeadlessFixture::TearDown();
  }

  // A whole tap: down and up at one point.
  void tap(engine::Vec2 at, int id = 0) {
    dispatcher().touchBegan(id, at);
    dispatcher().touchEnded(id, at);
  }
  static engine::TouchDispatcher& dispatcher() { return engine::TouchDispatcher::getInstance(); }

  engine::RefPtr<engine::Scene> scene;
};

}  // namespace uitest
