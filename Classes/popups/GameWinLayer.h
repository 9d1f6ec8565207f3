// GameWinLayer: the level won — its number, best score and coins earned, the earned stars lit one
// after another with a sparkle, and next, replay or the level map. While it exists it hears finished
// shares and pays the level's one-time share reward.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"
#include "services/ShareCallback.h"

class GameWinLayer : public PopupLayer, public ShareCallback {
 public:
  static constexpr const char* kRegistrationName = "GameWinLayer";
  enum Tag { kMap = 0, kNext = 1, kReplay = 2 };
  static constexpr int kShareReward = 3;
  static constexpr int kLastLevel = 400;

  static engine::RefPtr<GameWinLayer> getLayer(int getCoins);

  // Lights star `index` of the star row: the lit picture, a sparkle and the star sound.
  void onShowStar(engine::Node* node, int index);
  void onUmShared(int err, const char* des) override;

  int getCoinsEarned() const { return getCoins; }
  engine::Node* getStarLayer() const { return starLayer.get(); }
  engine::Label* getScoreLabel() const { return lbScore.get(); }
  engine::Label* getCoinsLabel() const { return lbCoins.get(); }
  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<GameWinLayer>;
  GameWinLayer() = default;

  engine::RefPtr<engine::Layer> starLayer;
  engine::RefPtr<engine::Label> lbScore, lbCoins;
  int getCoins = 0;
};


// What both won popups do alike: light star `index` of `starLayer` with its sparkle and sound,
// and pay a level's first successful share (once per level) to the screen beneath `popup`.
void lightWonStar(engine::Node* starLayer, int index);
void payLevelShareReward(engine::Node* popup, int coins);
