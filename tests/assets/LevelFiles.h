// Shared by the level checks: where the shipped level files are, the tile numbers the maps use, and
// the maps read once with the engine's TMX reader.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/TMXMap.h"

namespace levels {

inline constexpr int kLevelCount = 400;
inline constexpr int kBoardSize = 9;

// Fixed gids of the level tile set.
inline constexpr uint32_t kMainFirstGid = 1;
inline constexpr uint32_t kIceDouble = 3;
inline constexpr uint32_t kIceSingle = 4;
inline constexpr uint32_t kLockFirst = 7;
inline constexpr uint32_t kLockSecond = 8;
inline constexpr uint32_t kDoubleLock = 55;

// "block" gids that make a piece (or lock the cell's piece).
const std::set<uint32_t>& blockGids();

// The asset root holding share/map and share/stage.xml.
std::string assetRoot();
std::string mapPath(int level);
std::string readFile(const std::string& path);

// Level N's map at index N (index 0 stays null); read on first use and kept for the whole run.
const std::vector<engine::RefPtr<engine::TMXMap>>& allMaps();

// The tile at board cell (x, y) of a layer, y counted from the bottom as the board does; 0 when the
// layer is missing.
uint32_t boardTile(const engine::TMXMap& map, const std::string& layer, int x, int y);

}  // namespace levels
