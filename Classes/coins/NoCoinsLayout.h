// NoCoinsLayout: the prompt shown when coins run short; it hands over to the coin shop at once.
#pragma once

#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "popups/PopupLayer.h"

class NoCoinsLayout : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "NoCoinsLayout";
  static constexpr int kCoinShopDepth = 150;

  static engine::RefPtr<NoCoinsLayout> getLayer();

  void onConfirmClicked(engine::Node* sender, engine::ControlEvent event);
  void onCancelClicked(engine::Node* sender, engine::ControlEvent event);
  // The back key cancels, as the cancel button does.
  void onBackKey() override { onCancelClicked(btnCancel.get(), engine::ControlEvent::TouchUpInside); }

  engine::ControlHandler onResolveControlSelector(engine::Node* target, const std::string& selector) override;
  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  engine::Node* buttonContainer() const override { return nullptr; }
  void onLayoutLoaded() override;
  void onShown() override;

 private:
  friend struct engine::LayoutLoader<NoCoinsLayout>;
  NoCoinsLayout() = default;
  void handOver();

  engine::RefPtr<engine::ControlButton> btnConfirm, btnCancel;
  engine::RefPtr<engine::Label> lbContent;
};

