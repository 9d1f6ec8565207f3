// Community placeholders: "not available" everywhere, and no handler the game gives is ever called.
#include <gtest/gtest.h>

#include "services/Community.h"
#include "services/CommunityAccountManager.h"
#include "services/CommunityLeaderboard.h"

namespace {

// Pins the placeholder behaviour: status queries answer no, and the handlers passed in must not
// run during the calls. One counter covers the handlers, and it is global so that lambdas without
// captures can reach it.
int g_calls = 0;

TEST(Community, AnswersNotAvailableAndNeverCallsBack) {
  // Reset here so that a repeated run in the same process starts from zero.
  g_calls = 0;
  EXPECT_FALSE(Community::isEnabled());
  EXPECT_FALSE(CommunityAccountManager::isLoggedIn());
  EXPECT_FALSE(CommunityAccountManager::currentAccount().has_value());
  Community::show();
  Community::setDidDispatchRewardsCallback([](CommunityRewardItem*, int) { ++g_calls; });
  Community::setActivityStatusChangedCallback([](bool) { ++g_calls; });
  CommunityLeaderboard::reportScore(120, "1", [](bool, const char*, long long, CommunityError*) { ++g_calls; });
  CommunityLeaderboard::friendsLeaderboard("level", -1, 20,
                                           [](bool, const char*, CommunityLeaderboardPaginator*, CommunityError*) {
                                             ++g_calls;
                                           });
  EXPECT_EQ(g_calls, 0);
}

}  // namespace
