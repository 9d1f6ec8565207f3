// CoinsDisplay: a screen that shows the player's coins and redraws them when a popup spends some.
#pragma once

#include "engine/Node.h"

class CoinsDisplay {
 public:
  virtual ~CoinsDisplay() = default;
  virtual void updateCoins() = 0;

  // The nearest node from `node` up to the scene that shows coins, or null.
  static CoinsDisplay* findFrom(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->getParent())
      if (auto* display = dynamic_cast<CoinsDisplay*>(n)) return display;
    return nullptr;
  }
};
