// NoMoreLevelLayer: the player has finished every level; points the way to the challenge mode.
#pragma once

#include "challenge/ChallengeMessageLayer.h"

class NoMoreLevelLayer : public ChallengeMessageLayer {
 public:
  static constexpr const char* kRegistrationName = "NoMoreLevelLayer";
  enum Tag { kClose = 0, kChallenge = 1 };

  static engine::RefPtr<NoMoreLevelLayer> getLayer(const std::string& text);

 protected:
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<NoMoreLevelLayer>;
  NoMoreLevelLayer() = default;
};

