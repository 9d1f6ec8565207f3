// CommunityTypes: the records the community service's entry points speak of.
#pragma once

#include <string>

// A reward the community service grants.
struct CommunityRewardItem {
  std::string name;
  std::string typeId;
  long long value = 0;
};

// A signed-in community account.
struct CommunityAccount {
  std::string userId;
  std::string nickname;
  int gender = 0;
};

// Why a community request failed.
struct CommunityError {
  int code = 0;
  std::string description;
};

// One page of a leaderboard.
struct CommunityLeaderboardPaginator {
  std::string leaderboardId;
  int startIndex = 0;
  int count = 0;
};
