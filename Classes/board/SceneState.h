// SceneState: the game screen's state, grouped by concern. GameScene holds one of each:
// `display` (the nodes the screen shows the level with). Each group's methods keep it consistent;
// code outside the board reads the fields and changes them only through these methods or
// GameScene's own.
#pragma once

#include <string>

#include "engine/ClippingNode.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"

class GuideLayer;

// The nodes of the game screen: bound from the layout by name, or made by the level's set-up. Bound
// members are kept alive by the layout tree; the pointers never own.
struct DisplayNodes {
  // Binds the layout member `memberName` to its field; true when the name is one of the screen's.
  // A member of the wrong kind is reported and left unbound.
  bool bind(const std::string& memberName, engine::Node* node);

  // The layout reader's animation manager (setAnimationManger).
  engine::RefPtr<engine::LayoutAnimationManager> animationManager;
  engine::Node* bottomLayer = nullptr;         // the board's frame: the map and the clipped pieces sit on it
  engine::Node* gameLayer = nullptr;           // the layout's game layer (bound, unused by the board)
  engine::Node* candyLayer = nullptr;          // parent of every piece, inside the clipping
  engine::Node* effectLayer = nullptr;         // particles and glows over the board
  engine::Node* scoreLayer = nullptr;          // one floating score label per cell
  engine::Node* topLayer = nullptr;            // banners over the board
  engine::Node* layerStars = nullptr;          // the score bar's three stars
  engine::Node* lbScore = nullptr;             // the score (a label of any kind)
  engine::Node* lbLeftStep = nullptr;          // moves or seconds left (a label of any kind)
  engine::Node* lbCoins = nullptr;             // the coin balance (a label of any kind)
  engine::Node* lbLabelStep = nullptr;         // "moves" or "time" above lbLeftStep (a label of any kind)
  engine::Node* lbLabelScoreTarget = nullptr;  // the score goal's caption (a label of any kind)
  engine::Node* layerBottom = nullptr;         // the booster bar (buttons and price labels by tag)
  engine::Node* layerTop = nullptr;            // the top bar: moves, score, goal
  engine::Node* layerTargetScore = nullptr;    // goal panel of a score level
  engine::Node* layerTargetIce = nullptr;      // goal panel of an ice level
  engine::Node* layerTargetFruit = nullptr;    // goal panel of a fruit level
  engine::Node* layerTargetRation = nullptr;   // goal panel of a collect level
  engine::ClippingNode* clipNode = nullptr;    // clips the pieces to the board's cells
  engine::Node* clipStencil = nullptr;         // the cells' shape for clipNode
  GuideLayer* guideLayer = nullptr;            // the tutorial overlay on the screen, or null
};
