// StarLook: whether the star sprites of a popup or a map show the lit picture ("dxx2").
#pragma once

#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace testsupport {

// A star shows the lit picture: the loaded sheet's frame when the sheet holds one, else its own file.
inline bool showsLitStar(const engine::Sprite* star) {
  if (!star) return false;
  engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
  if (frames.hasFrame("images/dxx2.png")) return star->getSpriteFrame() == frames.getSpriteFrameByName("images/dxx2.png");
  return star->getTexture() && star->getTexture()->getPath().find("dxx2") != std::string::npos;
}

// The star sprite with tag `tag` (0..2) of a star layer, or null.
inline const engine::Sprite* starAt(const engine::Node* starLayer, int tag) {
  return dynamic_cast<const engine::Sprite*>(starLayer->getChildByTag(tag));
}

// Counts into `lit` the lit stars of the three (tags 0..2) of a star layer; each must be there.
inline void countLitStars(const engine::Node* starLayer, int& lit) {
  lit = 0;
  for (int i = 0; i < 3; ++i) {
    const engine::Sprite* star = starAt(starLayer, i);
    ASSERT_NE(star, nullptr) << "star " << i;
    if (showsLitStar(star)) ++lit;
  }
}

}  // namespace testsupport
