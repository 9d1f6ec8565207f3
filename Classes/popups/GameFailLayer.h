// GameFailLayer: the level failed — its number, a retry (while a life is left) or the level map.
#pragma once

#include "popups/PopupLayer.h"

class GameFailLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "GameFailLayer";
  enum Tag { kMap = 0, kRetry = 1 };

  static engine::RefPtr<GameFailLayer> getLayer();

  engine::LabelBMFont* getTitleLabel() const { return lbTitle.get(); }

 protected:
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<GameFailLayer>;
  GameFailLayer() = default;
};

