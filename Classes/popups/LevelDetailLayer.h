// LevelDetailLayer: a level's number, goal, target score and stars earned, with its start button.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class LevelDetailLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "LevelDetailLayer";
  enum Tag { kClose = 0, kStart = 1 };

  static engine::RefPtr<LevelDetailLayer> getLayer(int level);

  // The text key that describes a goal type (1 to 5).
  static const char* goalTextKey(int passType);

  int getLevel() const { return level; }
  engine::Node* getStarLayer() const { return starLayer.get(); }
  engine::Label* getTargetTypeLabel() const { return lbTargetType.get(); }
  engine::Label* getScoreTargetLabel() const { return lbScoreTarget.get(); }
  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onShown() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<LevelDetailLayer>;
  LevelDetailLayer() = default;

  int level = 0;
  engine::RefPtr<engine::Layer> starLayer;
  engine::RefPtr<engine::Label> lbScoreTarget, lbTargetType;
};

