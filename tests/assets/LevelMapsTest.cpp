// The shipped level maps 1-400, read with the engine's TMX reader: they load, use one shared tile
// numbering, put each tile on a layer that means something for it, only on cells that exist, and
// together use every feature of the map format.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "assets/LevelFiles.h"

namespace {

using engine::TMXMap;
using levels::allMaps;
using levels::boardTile;
using levels::kBoardSize;
using levels::kLevelCount;

bool has(const engine::TMXProperties& properties, const char* name) { return properties.count(name) > 0; }

// What a tile is for, read from its properties and its gid as the game reads them.
bool isCandyTile(const TMXMap& map, uint32_t gid) {
  if (gid == levels::kDoubleLock) return true;
  const auto& p = map.propertiesForGID(gid);
  return has(p, "color") || has(p, "t") || has(p, "b") || has(p, "cs") || has(p, "xr") || has(p, "cm") ||
         (has(p, "dlcolor") && has(p, "time"));
}

bool isRoleTile(const TMXMap& map, uint32_t gid) {
  const auto& p = map.propertiesForGID(gid);
  return has(p, "start") || has(p, "end") || has(p, "fruitEnd") || has(p, "begin");
}

// The number the game reads from a "trans" tile: 1 for the portal set's first tile.
int portalNumber(const TMXMap& map, uint32_t gid) {
  const engine::TMXTileSet* set = map.tileSetForGID(gid);
  return set ? static_cast<int>(gid - set->firstGid) + 1 : 0;
}

std::string cellName(int level, const std::string& layer, int x, int y) {
  std::ostringstream out;
  out << "level " << level << ", layer \"" << layer << "\", cell (" << x << ", " << y << ")";
  return out.str();
}

TEST(LevelMaps, EveryLevelHasAMapOurReaderLoads) {
  const auto& maps = allMaps();
  for (int level = 1; level <= kLevelCount; ++level) {
    const TMXMap* map = maps[level].get();
    ASSERT_NE(map, nullptr) << "level " << level << " does not load";
    EXPECT_EQ(map->orientation(), "orthogonal") << "level " << level;
    EXPECT_EQ(map->width(), kBoardSize) << "level " << level;
    EXPECT_EQ(map->height(), kBoardSize) << "level " << level;
    EXPECT_EQ(map->tileWidth(), 70) << "level " << level;  // 35 board units at content scale 2
    EXPECT_NE(map->layerNamed("title"), nullptr) << "level " << level;
    EXPECT_NE(map->layerNamed("start"), nullptr) << "level " << level;
    ASSERT_EQ(map->tileSets().size(), 2u) << "level " << level;
    EXPECT_EQ(map->tileSets()[0].firstGid, levels::kMainFirstGid) << "level " << level;
    EXPECT_NE(map->tileSets()[0].sourcePath.find("tiles.tsx"), std::string::npos) << "level " << level;
    EXPECT_NE(map->tileSets()[1].sourcePath.find("portals.tsx"), std::string::npos) << "level " << level;
    EXPECT_EQ(map->tileSets()[1].tileCount, 20) << "level " << level;
  }
}

// The numbering every map shares: fixed gids of the game and the properties its set-up reads.
TEST(LevelMaps, TileSetGivesTheGameItsNumbersAndProperties) {
  const TMXMap& map = *allMaps()[1];
  const engine::TMXTileSet& main = map.tileSets()[0];
  for (uint32_t gid : {levels::kIceDouble, levels::kIceSingle, levels::kDoubleLock}) {
    EXPECT_TRUE(main.containsGID(gid)) << "gid " << gid;
  }
  for (uint32_t gid : levels::blockGids()) EXPECT_TRUE(main.containsGID(gid)) << "block gid " << gid;

  // Nothing the game reads by number carries a property that would make it a candy or a role.
  for (uint32_t gid : levels::blockGids()) {
    EXPECT_FALSE(isCandyTile(map, gid) || isRoleTile(map, gid)) << "block gid " << gid;
  }
  EXPECT_TRUE(map.propertiesForGID(levels::kDoubleLock).empty());

  std::set<int> colours, timeBombColours;
  std::map<std::string, int> kinds;
  for (uint32_t gid = main.firstGid; gid < main.firstGid + static_cast<uint32_t>(main.tileCount); ++gid) {
    const auto& p = map.propertiesForGID(gid);
    if (has(p, "color")) colours.insert(std::stoi(p.at("color")));
    if (has(p, "dlcolor")) {
      ASSERT_TRUE(has(p, "time")) << "time bomb gid " << gid << " has no count";
      EXPECT_GT(std::stoi(p.at("time")), 0) << "gid " << gid;
      timeBombColours.insert(std::stoi(p.at("dlcolor")));
    }
    for (const char* name : {"t", "b", "cs", "xr", "cm", "start", "end", "fruitEnd", "begin"}) {
      if (has(p, name)) ++kinds[name];
    }
  }
  EXPECT_EQ(colours, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(timeBombColours, (std::set<int>{1, 2, 3, 4, 5, 6}));
  for (const char* name : {"t", "b", "cs", "xr", "cm", "start", "end", "fruitEnd", "begin"}) {
    EXPECT_EQ(kinds[name], 1) << "tiles with property \"" << name << "\"";
  }
}

// Each layer holds only tiles that mean something there, and only on cells of the board.
TEST(LevelMaps, LayersHoldOnlyTheirOwnTilesOnExistingCells) {
  const auto& maps = allMaps();
  for (int level = 1; level <= kLevelCount; ++level) {
    const TMXMap& map = *maps[level];
    for (const auto& layer : map.layers()) {
      const std::string& name = layer.name();
      ASSERT_TRUE(name == "title" || name == "ice" || name == "block" || name == "candy" || name == "start" ||
                  name == "trans")
          << "level " << level << " has a layer \"" << name << "\"";
      for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
          const uint32_t gid = boardTile(map, name, x, y);
          if (gid == 0) continue;
          ASSERT_NE(map.tileSetForGID(gid), nullptr) << cellName(level, name, x, y) << ": undefined gid " << gid;
          const bool cell = boardTile(map, "title", x, y) != 0;
          EXPECT_TRUE(cell) << cellName(level, name, x, y) << ": gid " << gid << " on a hole";
          const bool portalSet = map.tileSetForGID(gid)->firstGid != levels::kMainFirstGid;
          if (name == "trans") {
            EXPECT_TRUE(portalSet && portalNumber(map, gid) >= 3 && portalNumber(map, gid) <= 20)
                << cellName(level, name, x, y) << ": gid " << gid;
            continue;
          }
          EXPECT_FALSE(portalSet) << cellName(level, name, x, y) << ": portal tile " << gid;
          if (name == "title") {
            EXPECT_TRUE(gid == 1 || gid == 50) << cellName(level, name, x, y) << ": " << gid;
          }
          if (name == "ice") {
            EXPECT_TRUE(gid == levels::kIceDouble || gid == levels::kIceSingle) << cellName(level, name, x, y);
          }
          if (name == "block") {
            EXPECT_TRUE(levels::blockGids().count(gid)) << cellName(level, name, x, y) << ": " << gid;
          }
          if (name == "candy") {
            EXPECT_TRUE(isCandyTile(map, gid)) << cellName(level, name, x, y) << ": " << gid;
          }
          if (name == "start") {
            EXPECT_TRUE(isRoleTile(map, gid)) << cellName(level, name, x, y) << ": " << gid;
          }
        }
      }
    }
  }
}

// A cell holds at most one piece maker: an obstacle and a fixed piece on one cell would make the
// fixed piece vanish (the first piece wins), and a portal mark on an obstacle would never deliver.
TEST(LevelMaps, CellsDoNotStackPieceMakersAndPortalsComeInPairs) {
  const auto& maps = allMaps();
  for (int level = 1; level <= kLevelCount; ++level) {
    const TMXMap& map = *maps[level];
    std::map<int, int> entrances, exits;
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        const uint32_t block = boardTile(map, "block", x, y);
        const uint32_t candy = boardTile(map, "candy", x, y);
        const bool makesObstacle = block != 0 && block != levels::kLockFirst && block != levels::kLockSecond;
        EXPECT_FALSE(makesObstacle && candy != 0) << cellName(level, "candy", x, y) << " under block " << block;
        EXPECT_FALSE((block == levels::kLockFirst || block == levels::kLockSecond) && candy != 0 &&
                     candy != levels::kDoubleLock)
            << cellName(level, "candy", x, y) << ": a fixed piece under a lock tile";
        const uint32_t trans = boardTile(map, "trans", x, y);
        if (trans == 0) continue;
        EXPECT_FALSE(makesObstacle) << cellName(level, "trans", x, y) << ": portal on an obstacle";
        const int number = portalNumber(map, trans);
        (number % 2 ? entrances : exits)[(number - 3) / 2]++;
      }
    }
    EXPECT_EQ(entrances.size(), exits.size()) << "level " << level;
    for (const auto& [pair, count] : entrances) {
      EXPECT_EQ(count, 1) << "level " << level << ": portal pair " << pair << " entrances";
      EXPECT_EQ(exits[pair], 1) << "level " << level << ": portal pair " << pair << " exits";
    }
  }
}

// The refill pairs each column's bottoms and tops walking up from row 0, so a column reads as
// bottom, top, bottom, top, ...: a segment of one cell (a role can be only one of the two) or a
// missing end would pair the wrong rows. Every column with cells has a top that brings pieces.
TEST(LevelMaps, ColumnsSplitIntoSegmentsWithABottomAndATop) {
  const auto& maps = allMaps();
  for (int level = 1; level <= kLevelCount; ++level) {
    const TMXMap& map = *maps[level];
    for (int x = 0; x < kBoardSize; ++x) {
      std::string roles;  // 'b' bottom, 't' top, per marked cell from the bottom up
      bool cells = false, feeds = false;
      for (int y = 0; y < kBoardSize; ++y) {
        cells = cells || boardTile(map, "title", x, y) != 0;
        const auto& role = map.propertiesForGID(boardTile(map, "start", x, y));
        const uint32_t trans = boardTile(map, "trans", x, y);
        const int portal = trans ? portalNumber(map, trans) : 0;
        const bool bottom = role.count("end") || role.count("fruitEnd") || (portal && portal % 2 == 1);
        const bool top = role.count("start") || role.count("begin") || (portal && portal % 2 == 0);
        EXPECT_FALSE(bottom && top) << "level " << level << " cell (" << x << ", " << y << ") is both ends";
        if (bottom) roles += 'b';
        if (top) roles += 't';
        feeds = feeds || role.count("start") || (portal && portal % 2 == 0);
      }
      if (!cells) continue;
      EXPECT_TRUE(feeds) << "level " << level << " column " << x << " is never refilled";
      std::string expected;
      for (size_t i = 0; i < roles.size(); ++i) expected += i % 2 ? 't' : 'b';
      EXPECT_TRUE(roles == expected && !roles.empty() && roles.size() % 2 == 0)
          << "level " << level << " column " << x << " roles from the bottom: " << roles;
    }
  }
}

// Across all levels every obstacle, lock, ice depth, role, portal and fixed piece kind is used.
TEST(LevelMaps, EveryFeatureOfTheFormatIsInUse) {
  const auto& maps = allMaps();
  std::set<uint32_t> blocks, ice;
  std::set<std::string> candyKinds, roles;
  bool portal = false, doubleLock = false;
  for (int level = 1; level <= kLevelCount; ++level) {
    const TMXMap& map = *maps[level];
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        if (uint32_t gid = boardTile(map, "block", x, y)) blocks.insert(gid);
        if (uint32_t gid = boardTile(map, "ice", x, y)) ice.insert(gid);
        if (boardTile(map, "trans", x, y)) portal = true;
        const uint32_t candy = boardTile(map, "candy", x, y);
        if (candy == levels::kDoubleLock) doubleLock = true;
        for (const auto& [name, value] : map.propertiesForGID(candy)) candyKinds.insert(name);
        for (const auto& [name, value] : map.propertiesForGID(boardTile(map, "start", x, y))) roles.insert(name);
      }
    }
  }
  EXPECT_EQ(blocks, levels::blockGids());
  EXPECT_EQ(ice, (std::set<uint32_t>{levels::kIceDouble, levels::kIceSingle}));
  EXPECT_EQ(candyKinds, (std::set<std::string>{"color", "t", "b", "cs", "xr", "cm", "dlcolor", "time"}));
  EXPECT_EQ(roles, (std::set<std::string>{"start", "end", "fruitEnd", "begin"}));
  EXPECT_TRUE(portal);
  EXPECT_TRUE(doubleLock);
}

}  // namespace
