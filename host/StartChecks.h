// StartChecks: what the host checks before it starts the game, so a wrong folder or a level the
// catalogue lacks is one clear line and exit status 2, never a black screen or an endless board.
#pragma once

#include <string>

namespace host {

// The highest level --level may name whatever the catalogue holds.
constexpr int kLastPlayableLevel = 400;

// The asset root is a folder holding the stage catalogue; false with the reason in `error`.
bool checkAssetRoot(const std::string& root, std::string& error);
// Level `level` (0: none asked for) is one the catalogue at `root` holds, 1..min(400, records - 1);
// false with the reason in `error`.
bool checkFirstLevel(const std::string& root, int level, std::string& error);

}  // namespace host
