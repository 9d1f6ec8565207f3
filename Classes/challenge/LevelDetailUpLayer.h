// LevelDetailUpLayer: the drawn level's goal and stars under the player's challenge level. It
// starts the game screen in challenge mode as soon as it is shown, so it lasts one frame.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class LevelDetailUpLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "LevelDetailUpLayer";
  enum Tag { kClose = 0, kStart = 1 };

  static engine::RefPtr<LevelDetailUpLayer> getLayer(int level);

  int getLevel() const { return level; }
  bool hasStarted() const { return m_started; }
  engine::Node* getStarLayer() const { return starLayer.get(); }
  engine::Label* getTargetTypeLabel() const { return lbTargetType.get(); }
  engine::Label* getScoreTargetLabel() const { return lbScoreTarget.get(); }
  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }
  engine::LabelBMFont* getLevelLabel() const { return lbLevel.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<LevelDetailUpLayer>;
  LevelDetailUpLayer() = default;
  // Replaces the running scene with the game screen, once.
  void startLevel();

  int level = 0;
  engine::RefPtr<engine::Layer> starLayer;
  engine::RefPtr<engine::Label> lbScoreTarget, lbTargetType;
  engine::RefPtr<engine::LabelBMFont> lbLevel;
  bool m_started = false;
};

