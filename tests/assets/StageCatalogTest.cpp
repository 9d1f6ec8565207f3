// The shipped stage catalogue, read with the game's own catalogue reader: a placeholder at position
// 0, then levels 1-400 in order, each with rules the game can play and that agree with its map.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "assets/LevelFiles.h"
#include "progress/LevelCatalog.h"
#include "progress/LevelItem.h"

namespace {

using levels::boardTile;
using levels::kBoardSize;
using levels::kLevelCount;

// Keeps the parsed catalogue in static members, because GoogleTest builds a fresh fixture object
// for each test and the file should be read once per suite.
class StageCatalog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<LevelItem*> raw;
    s_parsed = LevelCatalog::parse(levels::readFile(levels::assetRoot() + "/share/stage.xml"), raw);
    // The parser hands back raw pointers; wrapping them here makes s_records their owner, so the
    // tests only borrow records.
    for (LevelItem* item : raw) s_records.emplace_back(item);
  }
  // FeatureIntroductions inherits these hooks and shares the same statics, so the set-up runs
  // again for it. Without the clear, that second load would append to the first suite's records.
  static void TearDownTestSuite() { s_records.clear(); }

  static int s_parsed;
  static std::vector<std::unique_ptr<LevelItem>> s_records;
};

int StageCatalog::s_parsed = 0;
std::vector<std::unique_ptr<LevelItem>> StageCatalog::s_records;

TEST_F(StageCatalog, HoldsAPlaceholderAndLevelsOneToFourHundredInOrder) {
  // The count the parser returns must match the records it produced.
  ASSERT_EQ(s_parsed, static_cast<int>(s_records.size()));
  // At least 401 records: the placeholder plus 400 levels. This must stop the test on failure,
  // since the indexing below relies on it; extra records at the end are accepted.
  ASSERT_GE(s_records.size(), static_cast<size_t>(kLevelCount + 1));
  EXPECT_EQ(s_records[0]->getStageId(), 0);
  std::set<int> ids;
  for (int level = 1; level <= kLevelCount; ++level) {
    EXPECT_EQ(s_records[level]->getStageId(), level) << "record at position " << level;
    ids.insert(s_records[level]->getStageId());
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kLevelCount));
}

TEST_F(StageCatalog, RulesArePlayable) {
  // Collected over all levels and compared after the loop, so a goal or colour count that no level
  // uses fails too.
  std::set<int> goals, colours;
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelItem& r = *s_records[level];
    const int goal = r.getPassType();
    goals.insert(goal);
    colours.insert(r.getCandyNum());
    ASSERT_GE(goal, LevelItem::kPassScore) << "level " << level;
    ASSERT_LE(goal, LevelItem::kPassCollect) << "level " << level;
    EXPECT_GE(r.getCandyNum(), 4) << "level " << level;
    EXPECT_LE(r.getCandyNum(), 6) << "level " << level;
    EXPECT_GT(r.getOneStarScore(), 0) << "level " << level;
    EXPECT_LT(r.getOneStarScore(), r.getTwoStarScore()) << "level " << level;
    EXPECT_LT(r.getTwoStarScore(), r.getThreeStarScore()) << "level " << level;
    // Timed levels are exempt from the move range.
    if (goal != LevelItem::kPassTime) {
      EXPECT_GE(r.getMoves(), 10) << "level " << level;
      EXPECT_LE(r.getMoves(), 50) << "level " << level;
    }
    const bool fruit = r.getFruitACount() + r.getFruitBCount() > 0;
    // Comparing the two booleans checks both directions: a fruit goal with no fruit to bring down
    // fails, and so do fruit counts under another goal.
    EXPECT_EQ(fruit, goal == LevelItem::kPassFruit) << "level " << level;
    const int targets = r.getCollectTargetCount();
    if (goal == LevelItem::kPassCollect) {
      // The target panel shows three slots and the finish test reads three counters.
      EXPECT_GE(targets, 1) << "level " << level;
      EXPECT_LE(targets, 3) << "level " << level;
    } else {
      EXPECT_EQ(targets, 0) << "level " << level;
    }
    // For other goals the count is expected to be 0, so this loop normally runs for collect levels
    // only.
    for (int k = 0; k < targets; ++k) {
      const int code = r.getCollectCode(k);
      EXPECT_GT(r.getCollectAmount(k), 0) << "level " << level << " target " << k;
      static const std::set<int> codes{1, 2, 3, 4, 5, 6, 7, 8, 9, 77, 78, 79, 88, 89, 99};
      EXPECT_TRUE(codes.count(code)) << "level " << level << " target code " << code;
      // Codes 1 to 6 are colours, numbered from 1. A level with 4 colours may ask for code 4, but
      // code 5 could never be collected there.
      if (code <= 6) {
        EXPECT_LE(code, r.getCandyNum()) << "level " << level << ": a colour not in play";
      }
    }
  }
  EXPECT_EQ(goals, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(colours, (std::set<int>{4, 5, 6}));
}

// What the record asks for, the map must make possible, and the other way round.
TEST_F(StageCatalog, RecordsAgreeWithTheirMaps) {
  const auto& maps = levels::allMaps();
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelItem& r = *s_records[level];
    const engine::TMXMap& map = *maps[level];
    int ice = 0, fruitExits = 0, timeBombs = 0, producers = 0;
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        // The comparison adds 1 for a tile and 0 for an empty cell or a missing layer.
        ice += boardTile(map, "ice", x, y) != 0;
        const auto& role = map.propertiesForGID(boardTile(map, "start", x, y));
        fruitExits += role.count("fruitEnd") > 0;
        // Only "start" counts here; "begin" tops and portal exits do not, so each map needs at
        // least one real source of new pieces.
        producers += role.count("start") > 0;
        timeBombs += map.propertiesForGID(boardTile(map, "candy", x, y)).count("dlcolor") > 0;
      }
    }
    EXPECT_GT(producers, 0) << "level " << level;
    // Equality works both ways: an ice goal needs at least one ice tile, and a single ice tile
    // under any other goal fails. The fruit check below follows the same pattern.
    EXPECT_EQ(r.getPassType() == LevelItem::kPassIce, ice > 0) << "level " << level << ": " << ice << " ice tiles";
    EXPECT_EQ(r.getPassType() == LevelItem::kPassFruit, fruitExits > 0) << "level " << level;
    // Time bombs count down only at the end of turns that take a move, which a clock level has not.
    if (r.getPassType() == LevelItem::kPassTime) {
      EXPECT_EQ(timeBombs, 0) << "level " << level;
    }
  }
}

// The level that opens with a feature's tutorial text shows that feature.
struct Introduction {
  int level;
  const char* feature;
  // A plain function pointer, so the table can hold lambdas only if they capture nothing; blockOf
  // instances fit as well.
  bool (*shows)(const LevelItem& record, const engine::TMXMap& map);
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in
// failure output, so it must stay in the same namespace as Introduction.
void PrintTo(const Introduction& intro, std::ostream* out) { *out << "level " << intro.level << " " << intro.feature; }

// True as soon as one tile matches. Empty cells are skipped before match is called, so match never
// sees gid 0, and a missing layer gives false.
bool anyTile(const engine::TMXMap& map, const char* layer, bool (*match)(const engine::TMXMap&, uint32_t)) {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const uint32_t gid = boardTile(map, layer, x, y);
      if (gid && match(map, gid)) return true;
    }
  }
  return false;
}

template <uint32_t... Gids>
bool blockOf(const LevelItem&, const engine::TMXMap& map) {
  // The fold joins the comparisons with "or", so one listed gid is enough: blockOf<2, 11> passes
  // on a map that has gid 2 but no 11.
  return anyTile(map, "block", [](const engine::TMXMap&, uint32_t gid) { return ((gid == Gids) || ...); });
}

// Each row becomes one test, named from its level and feature text, so that combination must stay
// unique.
const Introduction kIntroductions[] = {
    {6, "ice", [](const LevelItem& r, const engine::TMXMap& map) {
       // The goal alone is not enough: the map must also contain the double ice tile, not just
       // single ice.
       return r.getPassType() == LevelItem::kPassIce &&
              anyTile(map, "ice", [](const engine::TMXMap&, uint32_t gid) { return gid == levels::kIceDouble; });
     }},
    {7, "collect", [](const LevelItem& r, const engine::TMXMap&) { return r.getPassType() == LevelItem::kPassCollect; }},
    {9, "fruit", [](const LevelItem& r, const engine::TMXMap& map) {
       return r.getPassType() == LevelItem::kPassFruit &&
              anyTile(map, "candy", [](const engine::TMXMap& m, uint32_t gid) {
                // Matched by property rather than by gid, so the check does not depend on the
                // tile's number.
                return m.propertiesForGID(gid).count("xr") > 0;
              });
     }},
    {41, "layered blockers", blockOf<2, 11>},
    {45, "locks", blockOf<7>},
    {91, "time", [](const LevelItem& r, const engine::TMXMap&) { return r.getPassType() == LevelItem::kPassTime; }},
    {121, "chocolate", blockOf<5>},
    {129, "movable blocker", blockOf<6>},
    {141, "mystery box", blockOf<9>},
    {161, "portals", [](const LevelItem&, const engine::TMXMap& map) { return map.layerNamed("trans") != nullptr; }},
    {165, "thick blockers", blockOf<12, 13, 14>},
    {171, "chocolate machine", blockOf<10>},
    {201, "time bomb", [](const LevelItem&, const engine::TMXMap& map) {
       return anyTile(map, "candy", [](const engine::TMXMap& m, uint32_t gid) {
         return m.propertiesForGID(gid).count("dlcolor") > 0;
       });
     }},
    {206, "second lock", blockOf<8>},
    {214, "machine", blockOf<16>},
    {217, "pair targets", [](const LevelItem& r, const engine::TMXMap&) {
       // Looks at the first target only, so a code of 77 or more in a later slot would not satisfy
       // this row.
       return r.getPassType() == LevelItem::kPassCollect && r.getCollectCode(0) >= 77;
     }},
    {221, "dog", blockOf<15>},
    {241, "double lock", [](const LevelItem&, const engine::TMXMap& map) {
       // This tile is matched by gid because it carries no properties to look for.
       return anyTile(map, "candy", [](const engine::TMXMap&, uint32_t gid) { return gid == levels::kDoubleLock; });
     }},
    {281, "six colours", [](const LevelItem& r, const engine::TMXMap&) { return r.getCandyNum() == 6; }},
};

// Inherits the catalogue loading from StageCatalog and adds a table row as the parameter.
class FeatureIntroductions : public StageCatalog, public ::testing::WithParamInterface<Introduction> {};

TEST_P(FeatureIntroductions, LevelShowsItsFeature) {
  const Introduction& intro = GetParam();
  // The record for level N is at index N, so level 6 needs at least 7 records; stopping here keeps
  // the next line from indexing past the end.
  ASSERT_GT(s_records.size(), static_cast<size_t>(intro.level));
  EXPECT_TRUE(intro.shows(*s_records[intro.level], *levels::allMaps()[intro.level]));
}

INSTANTIATE_TEST_SUITE_P(Levels, FeatureIntroductions, ::testing::ValuesIn(kIntroductions),
                         [](const ::testing::TestParamInfo<Introduction>& info) {
                           std::string name = "Level" + std::to_string(info.param.level) + "_";
                           // GoogleTest names allow only letters, digits and underscores, so other
                           // characters are replaced: level 41 becomes "Level41_layered_blockers".
                           for (const char* c = info.param.feature; *c; ++c) name += std::isalnum(*c) ? *c : '_';
                           return name;
                         });

}  // namespace
