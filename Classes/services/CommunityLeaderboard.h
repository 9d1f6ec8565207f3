// CommunityLeaderboard: scores and friends' leaderboards — placeholders that send nothing.
#pragma once

#include "services/CommunityTypes.h"

class CommunityLeaderboard {
 public:
  using ReportCallback = void (*)(bool ok, const char* leaderboardId, long long score, CommunityError* error);
  using FriendsCallback = void (*)(bool ok, const char* leaderboardId, CommunityLeaderboardPaginator* page,
                                   CommunityError* error);

  // Does nothing and never calls back.
  static void reportScore(long long score, const char* leaderboardId, ReportCallback callback);
  // Does nothing and never calls back.
  static void friendsLeaderboard(const char* leaderboardId, int startIndex, int count, FriendsCallback callback);
};
