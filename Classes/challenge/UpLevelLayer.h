// UpLevelLayer: the challenge map — the player's challenge level, the start and share buttons,
// and the same top bar as the level map (hearts and the time to the next life, coins, stars).
#pragma once

#include <string>
#include <vector>

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/LayoutReader.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "popups/CoinsDisplay.h"

class UpLevelLayer : public engine::Layer,
                     public engine::TargetedTouchHandler,
                     public engine::LayoutSelectorResolver,
                     public engine::LayoutMemberBinder,
                     public engine::LayoutLoadListener,
                     public CoinsDisplay {
 public:
  static constexpr const char* kClassName = "UpLevelLayer";
  enum Tag { kCoinShop = 0, kSettings = 2, kCoinPlus = 3, kExchangeAd = 4, kLives = 10, kCommunity = 11,
             kStart = 21, kShare = 22 };
  enum TitleTag { kTitleNode = 1, kTitleLabel = 1 };
  static constexpr int kPopupDepth = 50;
  static constexpr int kMessageDepth = 100;
  static constexpr int kLastLevel = 400;
  static constexpr int kShareFromLevel = 11;
  static constexpr double kTitleFadeSeconds = 0.5;
  static constexpr const char* kVersion = "1.14.3";

  // The map layer (null, logged, when its layout is missing) and a scene holding it.
  static engine::RefPtr<UpLevelLayer> getLayer();
  static engine::RefPtr<engine::Scene> scene();

  // Where the share screenshot is written: the phone's shared storage, on a desktop the
  // writable path.
  static std::string shareImagePath();
  // The catalogue level a new challenge is played on: drawn from the open levels, at most 400.
  static int drawChallengeLevel(int maxLevel);

  // Shows the challenge level, animating the change the last result made; the argument is unused.
  void scrollLevel(int unused = 0);
  void onTimeTick(float dt);
  void updateCoins() override;
  // A message bubble drawn on the map itself.
  void showToast(const std::string& text, double seconds);
  void onToastDismiss(engine::Node* node);
  void onButtonClicked(engine::Node* sender, engine::ControlEvent event);
  // Starts a challenge: lives, the open-levels limit, the drawn level, then its detail popup.
  void startChallenge();
  // Saves a screenshot of the running scene and asks the host to share it with the standing.
  void shareStanding();

  int getStarTotal() const { return m_starTotal; }
  engine::LabelBMFont* getTitleLabel() const;
  engine::ControlButton* getStartButton() const;
  engine::ControlButton* getShareButton() const;
  engine::Node* getLayerButtons() const { return layerButtons.get(); }
  engine::Node* getHearts() const { return layerHearts.get(); }
  engine::Label* getLeftTimeLabel() const { return lbLeftTime.get(); }
  engine::LabelBMFont* getCoinsLabel() const { return lbCoins.get(); }
  engine::LabelBMFont* getStarsLabel() const { return lbStars.get(); }
  engine::Label* getVersionLabel() const { return lbVersion.get(); }
  engine::Sprite* getNewIcon() const { return iconNew.get(); }

  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchMoved(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;

  engine::ControlHandler onResolveControlSelector(engine::Node* target, const std::string& selector) override;
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;
  void onNodeLoaded(engine::Node* node) override;

 private:
  friend struct engine::LayoutLoader<UpLevelLayer>;
  UpLevelLayer() = default;
  void collectButtons();
  void setTitleLevel(int level);

  engine::RefPtr<engine::Node> levels, layerButtons, layerHearts;
  engine::RefPtr<engine::LabelBMFont> lbCoins, lbStars;
  engine::RefPtr<engine::Label> lbLeftTime, lbVersion;
  engine::RefPtr<engine::Sprite> iconNew;

  int m_starTotal = 0;
  std::vector<engine::RefPtr<engine::ControlButton>> m_buttons;
  engine::WeakPtr<engine::ControlButton> m_activeButton;
  int m_backKey = 0;
};

