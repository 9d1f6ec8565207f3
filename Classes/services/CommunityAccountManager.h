// CommunityAccountManager: the community account — a placeholder that is never signed in.
#pragma once

#include <optional>

#include "services/CommunityTypes.h"

class CommunityAccountManager {
 public:
  // Answers false.
  static bool isLoggedIn();
  // Answers none.
  static std::optional<CommunityAccount> currentAccount();
};
