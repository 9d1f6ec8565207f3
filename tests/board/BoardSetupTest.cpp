// Level set-up from the map: cells, ice, obstacles, locks, fixed pieces, roles, portals, random colours
// without a ready-made line, the outline, the centring, the goal counters; and the board's geometry.
#include <gtest/gtest.h>

#include <set>

#include "board/BoardTestSupport.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "progress/GameData.h"

namespace {

using boardtest::makeLevel;

// Builds a game screen from a level record and a small map, then reads the finished board back
// without playing a move. Most tests call build and look at pieces, cell masks, roles, leftover
// map tiles or node positions; the helpers here turn an empty cell or an absent layer into 0.
// Tests that depend on random colours fix the seed before they build, because set-up draws the
// pieces. The level selection tests near the end go through the shared GameData instead, and clear
// its levels before and after use.
class BoardSetupTest : public boardtest::BoardFixture {
 protected:
  // The type of the piece in a cell, or 0.
  int typeAt(int x, int y) const {
    const Candy* c = screen->candyAt(x, y);
    return c ? c->type : 0;
  }
  int powerAt(int x, int y) const {
    // Real pieces can have power 0 too, so a power check alone does not prove that the cell is
    // filled.
    const Candy* c = screen->candyAt(x, y);
    return c ? c->power : 0;
  }
  // The map tile of a layer at board cell (x, y).
  uint32_t tileAt(engine::TMXLayer* layer, int x, int y) const {
    // Map rows count from the top and board rows from the bottom, so board row 0 is read from tile
    // row 8.
    return layer ? layer->tileGIDAt(x, GameScene::posYToTileCoorY(y)) : 0;
  }
};

// Cells are 35 units wide and positions are their centres: cell 8 lies at 8 * 35 + 17.5 = 297.5.
// The row conversion is its own mirror, 0 to 8 and 8 to 0.
TEST(BoardGeometry, CellCentresRowsAndValidity) {
  EXPECT_EQ(GameScene::xyToBoxPos(0, 0).x, 17.5f);
  EXPECT_EQ(GameScene::xyToBoxPos(0, 0).y, 17.5f);
  EXPECT_EQ(GameScene::xyToBoxPos(8, 8).x, 297.5f);
  EXPECT_EQ(GameScene::xyToBoxPos(8, 8).y, 297.5f);
  EXPECT_EQ(GameScene::posYToTileCoorY(0), 8);
  EXPECT_EQ(GameScene::tileCoorYToPosY(8), 0);
  EXPECT_TRUE(GameScene::isValidXY(0, 8));
  EXPECT_FALSE(GameScene::isValidXY(9, 0));
  EXPECT_FALSE(GameScene::isValidXY(0, -1));
}

// isValidXY knows only the 9 x 9 range, while isValidCandyXY also asks the loaded map, so a hole
// such as (0, 4) passes the first and fails the second.
TEST_F(BoardSetupTest, HolesAreNotValidCandyCells) {
  build(makeLevel(30, 1, 5), "columns.tmx");
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(GameScene::isValidXY(0, 4));
  EXPECT_FALSE(screen->isValidCandyXY(0, 4));
  EXPECT_TRUE(screen->isValidCandyXY(1, 4));
  EXPECT_EQ(screen->candyAt(0, 4), nullptr);
  EXPECT_EQ(screen->candyAt(7, 0), nullptr);
}

TEST_F(BoardSetupTest, AddCandyLeavesAnOccupiedCellAlone) {
  build(makeLevel(30, 1, 5), "random.tmx");
  Candy* first = screen->candyAt(4, 4);
  ASSERT_NE(first, nullptr);
  // The child count catches a second piece that is added to the layer but never entered in the
  // board, which candyAt alone would not show.
  const size_t pieces = screen->display.candyLayer->getChildrenCount();
  screen->addCandy(4, 4, PieceType::kOneHitBlocker, Power::kPlain);
  EXPECT_EQ(screen->candyAt(4, 4), first);
  EXPECT_EQ(screen->display.candyLayer->getChildrenCount(), pieces);
  EXPECT_EQ(first->getPosition().x, GameScene::xyToBoxPos(4, 4).x);
  EXPECT_EQ(first->boardPos.x, 4);
}

TEST_F(BoardSetupTest, RandomColoursNeverLineUpThreeWhateverTheSeed) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    RandomSource::setFixedSeed(seed);
    build(makeLevel(30, 1, 3), "random.tmx");
    std::set<int> colours;
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        ASSERT_NE(screen->candyAt(x, y), nullptr) << "seed " << seed << " cell " << x << "," << y;
        colours.insert(typeAt(x, y));
        // A run of three starting at column 6 ends at column 8, the last one; starting further
        // right would read past the board. The same bound holds for rows.
        if (x <= 6) {
          EXPECT_FALSE(typeAt(x, y) == typeAt(x + 1, y) && typeAt(x, y) == typeAt(x + 2, y)) << seed;
        }
        if (y <= 6) {
          EXPECT_FALSE(typeAt(x, y) == typeAt(x, y + 1) && typeAt(x, y) == typeAt(x, y + 2)) << seed;
        }
      }
    }
    // Equality asks for both sides: no colour above 3 appears, and each of the three turns up
    // somewhere on the board.
    EXPECT_EQ(colours, (std::set<int>{1, 2, 3})) << "only colours 1..colourCount, seed " << seed;
  }
}

TEST_F(BoardSetupTest, SameSeedSameBoardOtherSeedOtherBoard) {
  auto boardOf = [&](uint64_t seed) {
    // The seed has to be set again on each call, before build, or the second board would go on
    // from where the first left the random sequence.
    RandomSource::setFixedSeed(seed);
    build(makeLevel(30, 1, 6), "random.tmx");
    std::string text;
    // Colours 1 to 6 take one digit each, so the digit at position i is the piece of cell i and
    // two texts differ exactly where the boards do. The map must fill every cell, since the pieces
    // are read without a null check.
    for (int i = 0; i < GameScene::kCellCount; ++i) text += std::to_string(screen->cells.board[i]->type);
    return text;
  };
  EXPECT_EQ(boardOf(42), boardOf(42));
  EXPECT_NE(boardOf(42), boardOf(43));
}

TEST_F(BoardSetupTest, TwoExcludedPairsLeaveTheOnlyRemainingColour) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    RandomSource::setFixedSeed(seed);
    build(makeLevel(30, 1, 3), "exclusion.tmx");
    // The two fixed neighbours are checked first: they rule out colours 1 and 2 for (2, 4), which
    // leaves 3 out of the range 1 to 3 for any seed.
    ASSERT_EQ(typeAt(0, 4), 1);
    ASSERT_EQ(typeAt(2, 6), 2);
    EXPECT_EQ(typeAt(2, 4), 3) << "seed " << seed;
  }
}

TEST_F(BoardSetupTest, NoAllowedColourLeavesTheCellEmpty) {
  // With two colours and both excluded, (2, 4) stays empty.
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    RandomSource::setFixedSeed(seed);
    // The same map with a colour count of 2 instead of 3 takes away the one colour that was still
    // allowed in the test above.
    build(makeLevel(30, 1, 2), "exclusion.tmx");
    EXPECT_EQ(screen->candyAt(2, 4), nullptr) << seed;
  }
}

TEST_F(BoardSetupTest, LocksFromBlockAndCandyTiles) {
  build(makeLevel(30, 1, 5), "locks.tmx");
  EXPECT_EQ(powerAt(1, 1), 101);
  EXPECT_EQ(powerAt(2, 1), 102);
  EXPECT_EQ(powerAt(3, 1), 103);
  EXPECT_EQ(powerAt(4, 1), 103) << "the double lock overrides the block lock";
  for (int x = 1; x <= 4; ++x) {
    // A lock sits in the power value only: the piece under it keeps an ordinary colour, yet
    // canMove refuses it.
    EXPECT_TRUE(screen->candyAt(x, 1)->isBasicType());
    EXPECT_FALSE(screen->candyAt(x, 1)->canMove());
  }
  // A tile that became a lock is cleared from the layer it came from, the block layer for columns
  // 1 and 2 and the candy layer for columns 3 and 4.
  EXPECT_EQ(tileAt(screen->map.mapBlockLayer, 1, 1), 0u);
  EXPECT_EQ(tileAt(screen->map.mapBlockLayer, 2, 1), 0u);
  EXPECT_EQ(tileAt(screen->map.mapCandyLayer, 3, 1), 0u);
  EXPECT_EQ(tileAt(screen->map.mapCandyLayer, 4, 1), 0u);
  EXPECT_EQ(tileAt(screen->map.mapBlockLayer, 4, 1), 7u) << "the block tile stays under a double lock";
}

TEST_F(BoardSetupTest, CandyTilePropertiesMakeFixedPieces) {
  build(makeLevel(30, 1, 5), "props.tmx");
  struct Expect {
    int x, y, type, power;
  };
  const Expect expected[] = {{0, 0, 3, 0},  // "color" 3 with "b": the first piece wins
                             {2, 0, 11, 0}, {3, 0, 12, 0}, {4, 0, 2, 7}, {5, 0, 1, 4},
                             {6, 0, 1, 1},  {7, 0, 1, 2}, {8, 0, 5, 0},  // "color" 5 with "xr": colour 5
                             {0, 1, 6, 0}};
  for (const Expect& e : expected) {
    // Without this stop, typeAt and powerAt would report 0 for a missing piece, and the expected
    // power 0 of several entries would seem to match.
    ASSERT_NE(screen->candyAt(e.x, e.y), nullptr) << e.x << "," << e.y;
    EXPECT_EQ(typeAt(e.x, e.y), e.type) << e.x << "," << e.y;
    EXPECT_EQ(powerAt(e.x, e.y), e.power) << e.x << "," << e.y;
    EXPECT_EQ(tileAt(screen->map.mapCandyLayer, e.x, e.y), 0u) << "placed tiles are removed";
  }
  // Properties, none of them listed: the cell stays empty and the tile stays visible.
  EXPECT_EQ(screen->candyAt(1, 0), nullptr);
  EXPECT_EQ(tileAt(screen->map.mapCandyLayer, 1, 0), 41u);
  // The countdown is kept twice, on the piece and for the whole board, and both must start at the
  // same value.
  EXPECT_EQ(screen->candyAt(4, 0)->countDown, 5);
  EXPECT_EQ(screen->cells.dlCountDown, 5);
  EXPECT_EQ(screen->goals.inMapFruitCount, 2) << "only fruit that took their cell count";
}

TEST_F(BoardSetupTest, BlockTilesMakeObstaclesAndTheDog) {
  build(makeLevel(30, 1, 5), "blocks.tmx");
  struct Expect {
    int x, y, type, power;
  };
  const Expect expected[] = {{0, 0, 100, -2}, {1, 0, 106, -2}, {2, 0, 99, 0},   {3, 0, 105, -2},
                             {4, 0, 107, -2}, {5, 0, 101, -2}, {6, 0, 102, -2}, {7, 0, 103, -2},
                             {8, 0, 104, -2}, {0, 1, 109, -2}, {1, 1, 110, -2}};
  for (const Expect& e : expected) {
    EXPECT_EQ(typeAt(e.x, e.y), e.type) << e.x << "," << e.y;
    EXPECT_EQ(powerAt(e.x, e.y), e.power) << e.x << "," << e.y;
    EXPECT_EQ(tileAt(screen->map.mapBlockLayer, e.x, e.y), 0u);
  }
  // The board keeps a separate reference to this piece, and it must be the very object in the
  // cell, not a second one of the same type.
  EXPECT_EQ(screen->cells.dogCandy.get(), screen->candyAt(0, 1));
  // An unknown block gid leaves its tile drawn and the cell gets a random piece.
  EXPECT_EQ(tileAt(screen->map.mapBlockLayer, 2, 1), 1u);
  EXPECT_TRUE(screen->candyAt(2, 1)->isBasicType());
}

TEST_F(BoardSetupTest, IceLayersAreCountedAndStayOnTheMap) {
  build(makeLevel(30, 2, 5), "ice.tmx");
  // The mask is 1 for a bare cell plus one for each ice layer, so 3 means two layers. Unlike block
  // and candy tiles, the ice tile keeps its gid after set-up.
  EXPECT_EQ(screen->cells.cellMask[GameScene::cellIndex(0, 0)], 3);
  EXPECT_EQ(screen->cells.cellMask[GameScene::cellIndex(2, 0)], 2);
  EXPECT_EQ(screen->cells.cellMask[GameScene::cellIndex(3, 0)], 1);
  EXPECT_EQ(tileAt(screen->map.mapIceLayer, 0, 0), 3u);
  // Ice on a hole makes a cell for play, outside the outline and the mask.
  EXPECT_EQ(screen->cells.cellMask[GameScene::cellIndex(8, 8)], 2);
  EXPECT_NE(screen->candyAt(8, 8), nullptr);
  // Row 0 holds five layers and the iced hole at (8, 8), with mask 2, adds the sixth.
  EXPECT_EQ(screen->goals.leftJelly, 6);
  EXPECT_EQ(screen->goals.iceTotal, 6);
  // The hole at (8, 8) gets no stencil child even though it can be played, hence 81 - 1 = 80.
  EXPECT_EQ(screen->display.clipStencil->getChildrenCount(), 80u);
}

TEST_F(BoardSetupTest, FiveIceLayersFromTwoDoubleAndOneSingle) {
  build(makeLevel(30, 2, 5), "ice.tmx");
  screen->goals.setIceLeft(0);  // the hole's ice aside: count the three cells on row 0
  int layers = 0;
  // Taking off the 1 for the cell itself leaves the ice layers; the clamp keeps a mask of 0 from
  // lowering the sum.
  for (int x = 0; x < 9; ++x) layers += std::max(screen->cells.cellMask[GameScene::cellIndex(x, 0)] - 1, 0);
  EXPECT_EQ(layers, 5);
}

TEST_F(BoardSetupTest, StartTilesGiveRolesInOrderAndPortalsPair) {
  build(makeLevel(30, 3, 5), "roles.tmx");
  auto role = [&](int x, int y) { return screen->cells.cellRole[GameScene::cellIndex(x, y)]; };
  EXPECT_EQ(role(0, 8), GameScene::kRoleStart);
  EXPECT_EQ(role(0, 0), GameScene::kRoleEnd);
  EXPECT_EQ(role(1, 0), GameScene::kRoleFruitEnd);
  EXPECT_EQ(role(1, 8), GameScene::kRoleBegin);
  EXPECT_EQ(role(2, 8), GameScene::kRoleStart) << "\"start\" is tested before \"end\"";
  EXPECT_EQ(role(3, 0), GameScene::kRolePortalIn);
  EXPECT_EQ(role(3, 8), GameScene::kRolePortalOut);
  // A portal slot stores the entrance as first and the exit as second, so the pair starting at (3,
  // 0) comes out at (3, 8).
  EXPECT_EQ(screen->cells.portals[0].first.x, 3);
  EXPECT_EQ(screen->cells.portals[0].first.y, 0);
  EXPECT_EQ(screen->cells.portals[0].second.y, 8);
  EXPECT_EQ(screen->cells.portals[8].first.x, 4);
  EXPECT_EQ(screen->cells.portals[8].second.x, 4);
  EXPECT_EQ(role(5, 0), GameScene::kRoleNone) << "number 21 has no portal slot";
  EXPECT_EQ(role(6, 0), GameScene::kRoleNone) << "number 1 does nothing";
  // An x of -1 marks a slot without a portal; the numbers 21 and 1 must not have filled one of
  // these either.
  for (int k = 1; k < 8; ++k) EXPECT_EQ(screen->cells.portals[k].first.x, -1) << k;
  EXPECT_FALSE(screen->map.mapStartLayer->isVisible());
  EXPECT_FALSE(screen->map.mapTransLayer->isVisible());
}

TEST_F(BoardSetupTest, OneCellMapGetsFourBorderPieces) {
  build(makeLevel(30, 1, 5), "onecell.tmx");
  struct Corner {
    int i, j, number;
  };
  std::vector<std::string> found;
  for (const auto& child : screen->display.bottomLayer->getChildren()) {
    // rfind with start 0 can match only at the very beginning, so this is a prefix test. Counting
    // all border children finds a surplus piece that the lookups by name below would miss.
    if (child->getName().rfind("share/border/", 0) == 0) found.push_back(child->getName());
  }
  EXPECT_EQ(found.size(), 4u);
  // The number depends on where the lone cell lies as seen from the corner: up and right gives 2,
  // up and left 1, down and right 8, down and left 4.
  for (const Corner& c : {Corner{0, 0, 2}, Corner{1, 0, 1}, Corner{0, 1, 8}, Corner{1, 1, 4}}) {
    const std::string name = "share/border/Tile_" + std::to_string(c.number) + "@2x.png";
    engine::Node* piece = screen->display.bottomLayer->getChildByName(name);
    ASSERT_NE(piece, nullptr) << name;
    EXPECT_EQ(piece->getPosition().x, 35.0f * c.i) << name;
    EXPECT_EQ(piece->getPosition().y, 35.0f * c.j) << name;
    EXPECT_EQ(piece->getLocalZOrder(), -5);
  }
}

TEST_F(BoardSetupTest, UsedColumnsAreCentred) {
  build(makeLevel(30, 1, 5), "columns.tmx");
  const engine::Size window = engine::Director::getInstance().getWinSize();
  EXPECT_FLOAT_EQ(screen->display.bottomLayer->getScale(), 1.0f);
  // The used columns 1 to 6 span 35 to 245 with their centre at 140, while the full board's centre
  // is 157.5; the difference of 17.5 is the shift to the right.
  EXPECT_FLOAT_EQ(screen->display.bottomLayer->getPositionX(), window.width / 2 + 17.5f);
  EXPECT_FLOAT_EQ(screen->display.bottomLayer->getPositionY(), window.height / 2 + 25);
  // The cast gives the braced list one element type; the clip node's own pointer type would
  // otherwise make the deduction fail.
  for (engine::Node* layer : {static_cast<engine::Node*>(screen->display.clipNode),
                              screen->display.effectLayer, screen->display.scoreLayer}) {
    EXPECT_FLOAT_EQ(layer->getPositionX(), screen->display.bottomLayer->getPositionX());
  }
}

TEST_F(BoardSetupTest, ShortScreensScaleTheBoardAndItsShift) {
  // This comes before build because the layout is worked out from the screen size during set-up.
  engine::Director::getInstance().setFrameSize(640, 800);  // 320 x 400 design units
  build(makeLevel(30, 1, 5), "columns.tmx");
  // The nine columns take 9 * 35 = 315 units and 240 are left of the height, so the scale is about
  // 0.76.
  const float scale = (400.0f - 160) / 315;
  EXPECT_FLOAT_EQ(screen->display.bottomLayer->getScale(), scale);
  EXPECT_FLOAT_EQ(screen->display.clipNode->getScale(), scale);
  // The used columns' centre lands on the screen's centre.
  const engine::Vec2 left = screen->display.bottomLayer->convertToWorldSpace({35, 0});
  const engine::Vec2 right = screen->display.bottomLayer->convertToWorldSpace({7 * 35, 0});
  // An unscaled shift of 17.5 would miss the centre by about 4 units, far beyond the tolerance;
  // scaled it is about 13.3.
  EXPECT_NEAR((left.x + right.x) / 2, 160.0f, 0.01);
}

TEST_F(BoardSetupTest, GoalCountersFromTheRecord) {
  // The record has to be filled in before build, which copies its values into the counters: fruit
  // amounts go to indexes 0 and 1, and the fourth collect amount to target 3.
  auto level = makeLevel(30, 3, 5, 17);
  level->data[LevelItem::kFruitA] = 7;
  level->data[LevelItem::kFruitB] = 4;
  level->data[LevelItem::kCollectAmount1 + 3] = 9;
  build(level, "random.tmx");
  EXPECT_EQ(screen->goals.leftStep, 17);
  EXPECT_EQ(screen->cells.colourCount, 5);
  EXPECT_EQ(screen->goals.leftFruit[0], 7);
  EXPECT_EQ(screen->goals.fruitTotal[1], 4);
  EXPECT_EQ(screen->goals.levelMinFruitCount, 3);
  EXPECT_EQ(screen->goals.targetLeft[3], 9);
  EXPECT_EQ(screen->goals.levelItem->getStageId(), 30);
  EXPECT_EQ(screen->goals.lefttime, 120);
  EXPECT_EQ(screen->cells.dlCountDown, -1);
}

TEST_F(BoardSetupTest, ChallengeModeTakesTheDrawnLevel) {
  GameData* data = GameData::getInstance();
  data->clearLevels();
  // Records are added from 0 upwards so that a record's index equals its stage id, which the
  // comparison with levels()[12] relies on.
  for (int n = 0; n <= 12; ++n) {
    auto* record = new LevelItem();
    record->data[LevelItem::kStageId] = n;
    record->data[LevelItem::kMoves] = 10 + n;
    record->data[LevelItem::kPassType] = 1;
    record->data[LevelItem::kCandyNum] = 5;
    data->addLevel(record);
  }
  data->setCurrentMode(1);
  // Level 3 is set as a decoy: its record would give 13 moves, while the drawn level 12 gives 10 +
  // 12 = 22.
  data->setCurrentLevel(3);
  data->setUpCurrentLevelTmp(12);
  scene = GameScene::scene();
  ASSERT_FALSE(scene->getChildren().empty());
  screen = dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getLevel(), 12);
  EXPECT_EQ(screen->goals.levelItem, data->levels()[12]);
  EXPECT_EQ(screen->goals.leftStep, 22);
  ASSERT_TRUE(screen->map.tileMap);
  EXPECT_NE(screen->map.tileMap->getMap()->path().find("share/map/12.tmx"), std::string::npos);
  data->clearLevels();
}

TEST_F(BoardSetupTest, MissingLevelOrMapLeavesAnEmptyScreenNotACrash) {
  GameData* data = GameData::getInstance();
  data->clearLevels();
  data->addLevel(new LevelItem());
  data->setCurrentMode(0);
  // Only index 0 exists, so level 5 has no record and the screen is left with a null levelItem.
  data->setCurrentLevel(5);
  scene = GameScene::scene();
  screen = dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->goals.levelItem, nullptr);
  engine::Director::getInstance().runWithScene(scene.get());
  // Time has to pass in a running scene, so that anything scheduled at set-up gets its chance to
  // run without a level.
  engine::Director::getInstance().advance(4);
  EXPECT_FALSE(screen->turn.hasShowIn);
  data->clearLevels();

  // The second case has a record but no map, and the preset hands the record over directly, since
  // GameData has just been emptied.
  GameScene::LevelPreset preset;
  preset.levelItem = makeLevel(9999, 1, 5);  // no "share/map/9999.tmx"
  scene = GameScene::sceneWithPreset(preset);
  screen = dynamic_cast<GameScene*>(scene->getChildren()[0].get());
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->map.tileMap);
  engine::Director::getInstance().runWithScene(scene.get());
  engine::Director::getInstance().advance(4);
  EXPECT_FALSE(screen->turn.hasShowIn);
}

TEST_F(BoardSetupTest, PresentAndAliveNeverReadsAFreedPiece) {
  build(makeLevel(30, 1, 5), "random.tmx");
  engine::WeakPtr<Candy> weak = screen->candyAt(3, 3);
  const Candy* raw = screen->candyAt(3, 3);
  ASSERT_TRUE(screen->isObjectValid(weak));
  ASSERT_TRUE(screen->isObjectValid(raw));
  // Another cell's piece is alive but does not hold this cell.
  engine::WeakPtr<Candy> moved = screen->candyAt(4, 4);
  screen->cells.setPiece(GameScene::cellIndex(4, 4), nullptr);
  EXPECT_FALSE(screen->isObjectValid(moved));
  // The candy layer kept the piece alive while it was off the board, so the same object can go
  // back into its cell.
  screen->cells.setPiece(GameScene::cellIndex(4, 4), moved.get());

  // The piece leaves the board and its last owner lets it go.
  screen->cells.setPiece(GameScene::cellIndex(3, 3), nullptr);
  // The board's hold was dropped just above, so leaving the parent frees the piece; from here on
  // raw dangles and may only be compared.
  weak.get()->removeFromParent();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(screen->isObjectValid(weak));
  EXPECT_FALSE(screen->isObjectValid(raw));  // compared, never read
  // Cell (3, 3) now holds null, so a bare comparison with the cells would find a match; null must
  // still count as not valid. The cast picks the raw pointer overload.
  EXPECT_FALSE(screen->isObjectValid(static_cast<const Candy*>(nullptr)));
}

}  // namespace
