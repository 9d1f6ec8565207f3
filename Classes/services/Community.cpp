// Community: the placeholders that keep the community features off.
#include "services/Community.h"

#include "engine/Log.h"

bool Community::isEnabled() { return false; }

void Community::show() { LOG_DEBUG("community: not available"); }

void Community::setDidDispatchRewardsCallback(RewardsCallback) {}

void Community::setActivityStatusChangedCallback(ActivityStatusCallback) {}
