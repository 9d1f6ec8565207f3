// ShippedScreenSupport: the game screen of a catalogue level on the shipped assets and layout, and
// the screen rectangles the layout tests compare.
#pragma once

#include <gtest/gtest.h>

#include "board/GameScene.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "screens/MainScene.h"
#include "support/GameFolderFixture.h"

namespace shippedscreen {

// The screen rectangle of a node's content.
inline engine::Rect onScreen(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  const engine::Vec2 lb = node->convertToWorldSpace({0, 0});
  const engine::Vec2 rt = node->convertToWorldSpace({size.width, size.height});
  return engine::Rect(lb.x, lb.y, rt.x - lb.x, rt.y - lb.y);
}

// Rectangles that share more than an edge.
inline bool cover(const engine::Rect& a, const engine::Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class ShippedScreenFixture : public testsupport::GameFolderFixture {
 protected:
  // Every level open.
  void SetUp() override {
    GameFolderFixture::SetUp();
    MainScene::initLevels();
    GameData::getInstance()->setMaxLevel(400);
  }
  // Level `level`'s screen as the running scene, one frame in.
  static GameScene* play(int level) {
    engine::Director& director = engine::Director::getInstance();
    director.replaceScene(GameScene::createScene(level));
    director.advance(engine::Director::kFrameInterval);
    for (const auto& child : director.getRunningScene()->getChildren())
      if (auto* game = dynamic_cast<GameScene*>(child.get())) return game;
    return nullptr;
  }
};

}  // namespace shippedscreen
