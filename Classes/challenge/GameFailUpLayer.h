// GameFailUpLayer: a challenge lost — no retry; both buttons lead back to the challenge map,
// where the next challenge draws a new level.
#pragma once

#include "popups/PopupLayer.h"

class GameFailUpLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "GameFailUpLayer";
  enum Tag { kCloseToMap = 0, kMap = 1 };

  static engine::RefPtr<GameFailUpLayer> getLayer();

  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }
  engine::LabelBMFont* getLevelLabel() const { return lbLevel.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<GameFailUpLayer>;
  GameFailUpLayer() = default;

  engine::RefPtr<engine::LabelBMFont> lbLevel;
};

