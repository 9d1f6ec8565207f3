// CommunityAccountManager: no account while the community service is not available.
#include "services/CommunityAccountManager.h"

bool CommunityAccountManager::isLoggedIn() { return false; }

std::optional<CommunityAccount> CommunityAccountManager::currentAccount() { return std::nullopt; }
