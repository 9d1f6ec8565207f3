// GameWinUpLayer: a challenge won — always a score of 0 and one star, the coins earned, and the
// way back to the challenge map. While it exists it hears finished shares and pays the normal
// mode's one-time share reward of the current level.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"
#include "services/ShareCallback.h"

class GameWinUpLayer : public PopupLayer, public ShareCallback {
 public:
  static constexpr const char* kRegistrationName = "GameWinUpLayer";
  enum Tag { kCloseToMap = 0, kMap = 1, kReplay = 2 };
  static constexpr int kShareReward = 3;
  static constexpr double kStarDelaySeconds = 0.3;

  static engine::RefPtr<GameWinUpLayer> getLayer(int getCoins);

  // Lights star `index` of the star row: the lit picture, a sparkle and the star sound.
  void onShowStar(engine::Node* node, int index);
  void onUmShared(int err, const char* des) override;

  int getCoinsEarned() const { return getCoins; }
  engine::Node* getStarLayer() const { return starLayer.get(); }
  engine::Label* getScoreLabel() const { return lbScore.get(); }
  engine::Label* getCoinsLabel() const { return lbCoins.get(); }
  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }
  engine::LabelBMFont* getLevelLabel() const { return lbLevel.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<GameWinUpLayer>;
  GameWinUpLayer() = default;

  engine::RefPtr<engine::Layer> starLayer;
  engine::RefPtr<engine::Label> lbScore, lbCoins;
  int getCoins = 0;
  engine::RefPtr<engine::LabelBMFont> lbLevel;
};

