// AddHeartLayer: lives bought with coins — a full refill or one life.
#pragma once

#include "engine/Label.h"
#include "popups/PopupLayer.h"

class AddHeartLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "AddHeartLayer";
  enum Tag { kClose = 0, kFill = 1, kOne = 2 };
  static constexpr int kFillPrice = 50;
  static constexpr int kOnePrice = 12;
  // The no-coins prompt opens over the screen at this z-order.
  static constexpr int kNoCoinsDepth = 100;

  static engine::RefPtr<AddHeartLayer> getLayer();

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

  // The five hearts, full for the lives the player has.
  engine::Node* getHearts() const { return layerHearts.get(); }

 protected:
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<AddHeartLayer>;
  AddHeartLayer() = default;
  void disableBuying();
  void openNoCoins();
  void refreshOpenerCoins();

  engine::RefPtr<engine::Label> lbInfo;
  engine::RefPtr<engine::Layer> layerHearts;
};

