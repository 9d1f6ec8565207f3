// UpModeLockLayer: tells the player why the challenge mode, or its next challenge, is locked.
#pragma once

#include "challenge/ChallengeMessageLayer.h"

class UpModeLockLayer : public ChallengeMessageLayer {
 public:
  static constexpr const char* kRegistrationName = "UpModeLockLayer";

  static engine::RefPtr<UpModeLockLayer> getLayer(const std::string& text);

 protected:
  // Every button closes it.
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<UpModeLockLayer>;
  UpModeLockLayer() = default;
};

