// CommunityLeaderboard: nothing leaves the game while the community service is not available.
#include "services/CommunityLeaderboard.h"

void CommunityLeaderboard::reportScore(long long, const char*, ReportCallback) {}

void CommunityLeaderboard::friendsLeaderboard(const char*, int, int, FriendsCallback) {}

