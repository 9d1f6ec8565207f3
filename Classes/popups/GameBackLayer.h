// GameBackLayer: a level interrupted — by the back key (quit confirmation) or by running out of moves
// or time (five more moves for coins). Shows the goal's progress from the level's LevelState and lets
// the player go on or give up.
#pragma once

#include "board/LevelState.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "popups/PopupLayer.h"

class GameScene;

class GameBackLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "GameBack";
  enum Reason { kBackPressed = 1, kOutOfMoves = 2 };
  enum Tag { kLeave = 0, kContinue = 1, kGiveUp = 2 };
  static constexpr int kExtraMoves = 5;
  // What the same purchase gives on a time level.
  static constexpr int kExtraSeconds = 10;

  // `levelState` belongs to the game screen, which outlives the popup.
  static engine::RefPtr<GameBackLayer> getLayer(int openReason, LevelState* levelState);

  // The price of five more moves, shown and charged alike: 15, and 5 more for each earlier purchase.
  static int continuePrice(int extraCount) { return 15 + 5 * extraCount; }

  int getOpenReason() const { return openReason; }
  engine::Label* getTargetScoreLabel() const { return lbTargetScore.get(); }
  engine::Sprite* getAddFiveIcon() const { return iconAddFive.get(); }
  engine::Layer* getIceRow() const { return layerTargetIce.get(); }
  engine::Layer* getFruitRows() const { return layerTargetFruit.get(); }
  engine::Layer* getCollectRows() const { return layerTargetRation.get(); }
  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<GameBackLayer>;
  GameBackLayer() = default;

  GameScene* game() const;
  void showGoalRows();
  void buyMoves();
  int price() const { return continuePrice(levelState ? levelState->extraCount : 0); }

  engine::RefPtr<engine::Label> lbTargetScore;
  int openReason = kBackPressed;
  LevelState* levelState = nullptr;
  engine::RefPtr<engine::Sprite> iconAddFive;
  engine::RefPtr<engine::Layer> layerTargetIce, layerTargetFruit, layerTargetRation;
};

