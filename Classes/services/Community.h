// Community: the community service's screen, rewards and activity tips — inert placeholders.
//
// The community features are switched off: the service answers "not available", its screen never
// opens and its callbacks are never invoked, so no reward or tip ever arrives.
#pragma once

#include "services/CommunityTypes.h"

class Community {
 public:
  using RewardsCallback = void (*)(CommunityRewardItem* items, int count);
  using ActivityStatusCallback = void (*)(bool hasNewActivity);

  // Answers false: the community button stays hidden.
  static bool isEnabled();
  // Does nothing.
  static void show();
  // Accepted and never called back.
  static void setDidDispatchRewardsCallback(RewardsCallback callback);
  static void setActivityStatusChangedCallback(ActivityStatusCallback callback);
};
