// GameScene set-up: builds the level from its record and its tile map "share/map/%d.tmx" — cells,
// ice, obstacles, locks, fixed pieces, time bombs, fruit, portals and falling roles, random colours
// that form no ready-made line, the outline, the clipping to the board's shape, scale and centring,
// and the goal counters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/GameScene.h"
#include "board/GameScreenAssets.h"
#include "board/RandomSource.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "progress/WallClock.h"

using namespace engine;

namespace {

// "title", "start" and the rest: layer names of the level maps.
constexpr const char* kMapFormat = "share/map/%d.tmx";
// Locks and block pieces are matched by raw GID, which includes the first GID of the tileset, so
// reordering a map's tilesets would change what these tiles mean. Portals are numbered relative to
// their own tileset instead.
constexpr int kLockFirstGid = 7;
constexpr int kLockSecondGid = 8;
constexpr int kDoubleLockGid = 55;
constexpr int kFirstPortalNumber = 3;
constexpr int kLastPortalNumber = 20;
// Space kept above and below the board for the HUD and the booster bar.
constexpr float kScreenMargins = 50 + 50 + 50 + 10;

struct BlockPiece {
  int gid, type, power;
};
// The block layer's tiles that stand for an obstacle.
constexpr BlockPiece kBlockPieces[] = {
    {2, PieceType::kBlockerOneLayer, Power::kObstacle},
    {5, PieceType::kChocolate, Power::kObstacle},
    {6, PieceType::kOneHitBlocker, Power::kPlain},
    {9, PieceType::kMysteryBox, Power::kObstacle},
    {10, PieceType::kChocolateMachine, Power::kObstacle},
    {11, PieceType::kBlockerTwoLayers, Power::kObstacle},
    {12, PieceType::kBlockerThreeLayers, Power::kObstacle},
    {13, PieceType::kBlockerFourLayers, Power::kObstacle},
    {14, PieceType::kBlockerFiveLayers, Power::kObstacle},
    {15, PieceType::kDog, Power::kObstacle},
    {16, PieceType::kMachine, Power::kObstacle},
};

bool hasProperty(const TMXProperties& properties, const char* name) { return properties.count(name) != 0; }

// A missing property reads as 0, the same as a stored zero, so callers test hasProperty where the
// difference matters.
int propertyInt(const TMXProperties& properties, const char* name) {
  auto it = properties.find(name);
  return it == properties.end() ? 0 : LevelCatalog::toInt(it->second.c_str());
}

RefPtr<Sprite> pictureFromFrameOrFile(const std::string& name) {
  if (SpriteFrameCache::getInstance().hasFrame(name)) return Sprite::createWithSpriteFrameName(name);
  return Sprite::create(name);
}

}  // namespace

// The order carries data. The record supplies the colour count and goals, placeBoardNodes creates
// the stencil and layers that cell reading draws into, and resetCells must empty the column range
// before cells widen it. Centring then uses that range, and the goal totals copy the ice counted
// while filling. False means the record or the map failed, and the board is not built.
bool GameScene::setupLevel() {
  prepareScreen();
  // Seeding comes before the fill, because placeRandomCandy draws its colours from this same
  // shared source.
  RandomSource::shared().seedForLevel(WallClock::now());

  m_level = chooseLevel();
  LOG_INFO("GameScene level: %d", m_level);
  if (!loadLevelRecord(m_level)) return false;
  showLevelRecord();
  showGoalPanel();

  // The board's sheets, effects and banners and the level-end popups, loaded before the first frame.
  preloadGameScreen(GameData::getInstance()->getCurrentMode() != 0);
  if (!loadLevelMap(m_level)) return false;

  placeBoardNodes();
  resetCells();
  // A preset filler replaces the whole map reading, so it also has to supply cell masks, roles and
  // the column range. If the range stays empty, centreColumns leaves the board where it is.
  if (m_preset.fillBoard) {
    m_preset.fillBoard(*this);
  } else {
    fillBoardFromMap();
  }
  drawBorder();
  centreColumns();
  initScoreLabels();
  setGoalTotals();
  updateScore();
  updateTargetShow();
  updateCoins();
  return true;
}

// A preset record wins over the saved progress. The number returned also picks the map file, so
// record and map stay in step.
int GameScene::chooseLevel() const {
  if (m_preset.levelItem) return m_preset.levelItem->getStageId();
  const GameData* data = GameData::getInstance();
  return data->getCurrentMode() == 1 ? data->getUpCurrentLevelTmp() : data->getCurrentLevel();
}

bool GameScene::loadLevelRecord(int level) {
  if (m_preset.levelItem) {
    goals.levelItem = m_preset.levelItem.get();
  } else {
    goals.levelItem = GameData::getInstance()->getLevelItem(level);
  }
  if (!goals.levelItem) {
    LOG_ERROR("GameScene: the catalogue has no level %d; the board stays empty", level);
    return false;
  }
  const LevelItem& item = *goals.levelItem;
  goals.leftStep = item[LevelItem::kMoves];
  cells.colourCount = item[LevelItem::kCandyNum];
  goals.leftFruit = {item[LevelItem::kFruitA], item[LevelItem::kFruitB]};
  // The loop reads four consecutive fields, so the collect amounts must stay adjacent in
  // LevelItem's field order.
  for (int i = 0; i < 4; ++i) goals.targetLeft[i] = item[LevelItem::kCollectAmount1 + i];
  if (item.getCollectTargetCount() > kCollectSlots) {
    LOG_WARN("GameScene: level %d names %d collect targets; the goal panel shows the first %d", level,
             item.getCollectTargetCount(), kCollectSlots);
  }
  return true;
}

// Only the "title" layer is required, since it decides which cells exist. The other layers may be
// null, and their readers test for that before use.
bool GameScene::loadLevelMap(int level) {
  RefPtr<TMXTiledMap> tiles = m_preset.tileMap;
  if (!tiles) {
    char name[64];
    std::snprintf(name, sizeof name, kMapFormat, level);
    tiles = TMXTiledMap::create(name);
  }
  if (!tiles) {
    LOG_ERROR("GameScene: the map of level %d cannot be loaded; the board stays empty", level);
    return false;
  }
  map.use(std::move(tiles));
  if (!map.mapTitleLayer) {
    LOG_ERROR("GameScene: the map of level %d has no \"title\" layer; the board stays empty", level);
    return false;
  }
  // These two layers only carry markers. Fruit exits and portals get their own sprites when the
  // cells are read.
  if (map.mapStartLayer) map.mapStartLayer->setVisible(false);
  if (map.mapTransLayer) map.mapTransLayer->setVisible(false);
  return true;
}

void GameScene::placeBoardNodes() {
  const Size window = Director::getInstance().getWinSize();
  // The board shrinks to fit the height but is not enlarged past 1. With 9 cells of 35 points and
  // a window 400 high, (400 - 160) / 315 gives a scale of about 0.76.
  const float scale = std::min(1.0f, (window.height - kScreenMargins) / (kBoardSize * kCellSize));
  const Size mapSize = map.tileMap->getContentSize();

  display.bottomLayer->setContentSize(mapSize);
  display.bottomLayer->setAnchorPoint({0.5f, 0.5f});
  display.bottomLayer->setPosition(window.width / 2, window.height / 2 + 25);
  display.bottomLayer->setScale(scale);
  // Centring the map in a layer of its own size makes their origins coincide, so xyToBoxPos
  // positions fit map tiles and layer children alike.
  map.tileMap->setAnchorPoint({0.5f, 0.5f});
  map.tileMap->setPosition(mapSize.width / 2, mapSize.height / 2);
  display.bottomLayer->addChild(map.tileMap.get());

  RefPtr<Layer> pieces = Layer::create();
  pieces->setAnchorPoint({0, 0});
  pieces->setPosition(0, 0);
  pieces->setContentSize(mapSize);
  display.candyLayer = pieces.get();

  // The stencil starts empty and gains one mask sprite per existing cell in markCellShape, so
  // pieces show only inside the board's shape.
  RefPtr<Node> stencil = Node::create();
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil.get());
  display.clipStencil = stencil.get();
  display.clipNode = clip.get();
  // The clip is a sibling of bottomLayer, not its child, so it inherits nothing and must copy the
  // anchor, position, size and scale. Any later move of the board has to be repeated on it, as
  // centreColumns does.
  clip->setAnchorPoint(display.bottomLayer->getAnchorPoint());
  clip->setPosition(display.bottomLayer->getPosition());
  clip->setContentSize(mapSize);
  clip->setScale(scale);
  clip->addChild(pieces.get());
  addChild(clip.get(), kClipDepth);

  auto overlayLayer = [&](int depth) {
    RefPtr<Layer> layer = Layer::create();
    layer->setAnchorPoint(display.bottomLayer->getAnchorPoint());
    layer->setPosition(display.bottomLayer->getPosition());
    layer->setContentSize(mapSize);
    layer->setScale(scale);
    addChild(layer.get(), depth);
    return layer.get();
  };
  display.effectLayer = overlayLayer(kEffectDepth);
  display.scoreLayer = overlayLayer(kScoreDepth);
  // Unlike the overlays, this layer gets no board scale or position, and centreColumns does not
  // move it, so board coordinates do not apply in it.
  RefPtr<Layer> top = Layer::create();
  addChild(top.get(), kTopDepth);
  display.topLayer = top.get();
}

void MapLayers::use(RefPtr<TMXTiledMap> map) {
  tileMap = std::move(map);
  mapTitleLayer = tileMap->getLayer("title");
  mapCandyLayer = tileMap->getLayer("candy");
  mapStartLayer = tileMap->getLayer("start");
  mapIceLayer = tileMap->getLayer("ice");
  mapBlockLayer = tileMap->getLayer("block");
  mapTransLayer = tileMap->getLayer("trans");
}

void BoardCells::clear() {
  board.fill(nullptr);
  cellRole.fill(GameScene::kRoleNone);
  cellMask.fill(CellMask::kHole);
  // A position of (-1, -1) marks a portal end that has not been set.
  for (auto& pair : portals) pair = {Vec2(-1, -1), Vec2(-1, -1)};
}

// Sets both ends at once, where applyPortal fills them one at a time as it meets them. Both cells
// must lie on the board, as the indices are not checked here.
void BoardCells::setPortal(int pair, Vec2 entrance, Vec2 exit) {
  portals[pair] = {entrance, exit};
  cellRole[GameScene::cellIndex(int(entrance.x), int(entrance.y))] = GameScene::kRolePortalIn;
  cellRole[GameScene::cellIndex(int(exit.x), int(exit.y))] = GameScene::kRolePortalOut;
}

void GameScene::resetCells() {
  cells.clear();
  // The range starts inverted so that the first cell found sets both limits. If no cell is found
  // it stays inverted, which centreColumns takes as an empty board.
  m_firstColumn = 9;
  m_endColumn = -1;
}

// Because cells are read in a fixed order, a random piece can complete a line only as its end, not
// its middle. That is why placeRandomCandy needs to look only at the two cells beyond in each
// direction.
void GameScene::fillBoardFromMap() {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int row = 0; row < kBoardSize; ++row) readCell(x, row);
  }
}

void GameScene::readCell(int x, int row) {
  const int y = tileCoorYToPosY(row);
  const int idx = cellIndex(x, y);
  applyStartRole(x, row);
  // This must precede applyIce, which overwrites the plain mask with an ice one; the other way
  // round the ice would be lost.
  cells.cellMask[idx] = map.mapTitleLayer->tileGIDAt(x, row) != 0 ? CellMask::kPlain : CellMask::kHole;
  if (cells.cellMask[idx]) markCellShape(x, y);
  applyIce(x, row);
  const int lockPower = applyBlock(x, row);
  applyPortal(x, row);
  // Roles and portal marks have been applied by now even on a hole; only the piece is refused,
  // including one the block layer has just put in the array.
  if (cells.cellMask[idx] == CellMask::kHole) {
    cells.board[idx] = nullptr;
    return;
  }
  if (placeFixedCandy(x, row)) return;
  placeRandomCandy(x, row, lockPower);
}

// The column range is widened before the picture is looked up, so centring still works when the
// mask cannot be loaded.
void GameScene::markCellShape(int x, int y) {
  m_firstColumn = std::min(m_firstColumn, x);
  m_endColumn = std::max(m_endColumn, x);
  // One lookup of the picture per set-up, not one per cell.
  if (!m_maskTexture) m_maskTexture = TextureCache::getInstance().addImage("share/mask.png");
  if (!m_maskTexture) return;
  RefPtr<Sprite> mask = Sprite::createWithTexture(m_maskTexture.get());
  if (!mask) return;
  mask->setAnchorPoint({0.5f, 0.5f});
  mask->setPosition(xyToBoxPos(x, y));
  display.clipStencil->addChild(mask.get());
}

void GameScene::applyStartRole(int x, int row) {
  if (!map.mapStartLayer) return;
  const uint32_t gid = map.mapStartLayer->tileGIDAt(x, row);
  if (gid == 0) return;
  const TMXProperties& properties = map.tileMap->getPropertiesForGID(gid);
  if (properties.empty()) return;
  const int y = tileCoorYToPosY(row);
  // The reference writes straight into the role table. applyPortal runs later for the same cell
  // and replaces this role if a portal tile lies there too.
  int& role = cells.cellRole[cellIndex(x, y)];
  if (hasProperty(properties, "start")) {
    role = kRoleStart;
  } else if (hasProperty(properties, "end")) {
    role = kRoleEnd;
  } else if (hasProperty(properties, "fruitEnd")) {
    role = kRoleFruitEnd;
    // The role is set at any level, but the exit picture appears only where fruit is the goal.
    if (goals.levelItem->getPassType() == LevelItem::kPassFruit) {
      if (RefPtr<Sprite> exit = pictureFromFrameOrFile("fruitEnd.png")) {
        const Vec2 centre = xyToBoxPos(x, y);
        exit->setAnchorPoint({0.5f, 0.5f});
        // With a centred anchor, lowering the sprite by half its height puts its top edge on the
        // cell's centre.
        exit->setPosition(centre.x, centre.y - exit->getContentSize().height / 2);
        display.bottomLayer->addChild(exit.get(), 5);
      }
    }
  } else if (hasProperty(properties, "begin")) {
    role = kRoleBegin;
  }
}

// leftJelly counts layers, not cells: one two-layer tile and three one-layer tiles add 5.
void GameScene::applyIce(int x, int row) {
  if (!map.mapIceLayer) return;
  const int idx = cellIndex(x, tileCoorYToPosY(row));
  const uint32_t gid = map.mapIceLayer->tileGIDAt(x, row);
  if (gid == IceTile::kTwoLayersGid) {
    cells.cellMask[idx] = CellMask::kIceTwoLayers;
    goals.leftJelly += 2;
  } else if (gid == IceTile::kOneLayerGid) {
    cells.cellMask[idx] = CellMask::kIceOneLayer;
    goals.leftJelly += 1;
  }
}

// Returns only a lock's power, for the random piece still to come. A lock's tile stays on the map
// until placeRandomCandy has placed that piece, while an obstacle is placed here and its tile
// removed at once.
int GameScene::applyBlock(int x, int row) {
  if (!map.mapBlockLayer) return Power::kPlain;
  const uint32_t gid = map.mapBlockLayer->tileGIDAt(x, row);
  if (gid == kLockFirstGid) return Power::kLockFirstKind;
  if (gid == kLockSecondGid) return Power::kLockSecondKind;
  const int y = tileCoorYToPosY(row);
  for (const BlockPiece& piece : kBlockPieces) {
    if (static_cast<uint32_t>(piece.gid) != gid) continue;
    map.mapBlockLayer->removeTileAt(x, row);
    addCandy(x, y, piece.type, piece.power);
    // The end-of-turn code reaches the dog through this reference instead of searching the board.
    if (piece.type == PieceType::kDog) cells.dogCandy = cells.board[cellIndex(x, y)];
    break;
  }
  return Power::kPlain;
}

void GameScene::applyPortal(int x, int row) {
  if (!map.mapTransLayer) return;
  const uint32_t gid = map.mapTransLayer->tileGIDAt(x, row);
  if (gid == 0) return;
  // Both values are cast before subtracting, so a GID below the tileset's first gives a negative
  // number and fails the range test instead of wrapping.
  const int number = static_cast<int>(gid) - static_cast<int>(map.mapTransLayer->getFirstGID()) + 1;
  if (number < kFirstPortalNumber || number > kLastPortalNumber) return;
  const int y = tileCoorYToPosY(row);
  const bool entrance = number % 2 == 1;
  // Odd numbers are entrances and the next even number is the matching exit. With a first GID of
  // 57, tile 61 is number 5, the entrance of pair 1, and tile 62 is number 6, its exit: (5 - 3) /
  // 2 and (6 - 4) / 2 are both 1.
  const int pair = entrance ? (number - 3) / 2 : (number - 4) / 2;
  const Vec2 cell(static_cast<float>(x), static_cast<float>(y));
  (entrance ? cells.portals[pair].first : cells.portals[pair].second) = cell;
  cells.cellRole[cellIndex(x, y)] = entrance ? kRolePortalIn : kRolePortalOut;
  if (RefPtr<Sprite> mark = Sprite::create(entrance ? "share/in.png" : "share/out.png")) {
    const Vec2 centre = xyToBoxPos(x, y);
    mark->setPosition(centre.x, centre.y + (entrance ? -8.0f : 8.0f));
    display.bottomLayer->addChild(mark.get(), 5);
  }
}

// True means the candy layer has settled this cell and no random piece follows, even for a tile
// without properties. The double-lock tile returns false because it only locks a random piece.
bool GameScene::placeFixedCandy(int x, int row) {
  const uint32_t gid = map.mapCandyLayer ? map.mapCandyLayer->tileGIDAt(x, row) : 0;
  if (gid == 0 || gid == kDoubleLockGid) return false;
  const TMXProperties& properties = map.tileMap->getPropertiesForGID(gid);
  if (properties.empty()) return true;
  const int y = tileCoorYToPosY(row);
  const int idx = cellIndex(x, y);
  struct FixedPiece {
    const char* property;
    int type, power;
  };
  // A type of kNone takes the colour of the tile's "color" property.
  const FixedPiece pieces[] = {{"color", PieceType::kNone, Power::kPlain},
                               {"t", PieceType::kFirstColour, Power::kRowStripe},
                               {"b", PieceType::kFirstColour, Power::kBomb},
                               {"cs", PieceType::kFirstColour, Power::kColourBomb},
                               {"xr", PieceType::kFruitA, Power::kPlain},
                               {"cm", PieceType::kFruitB, Power::kPlain}};
  for (const FixedPiece& piece : pieces) {
    if (!hasProperty(properties, piece.property)) continue;
    map.mapCandyLayer->removeTileAt(x, row);
    // The test relies on kNone being zero.
    const int type = piece.type ? piece.type : propertyInt(properties, "color");
    const bool wasEmpty = cells.board[idx] == nullptr;
    addCandy(x, y, type, piece.power);
    // Only a fruit that really took the cell counts as on the board.
    if (wasEmpty && cells.board[idx] && PieceCodes::isFruit(type)) ++goals.inMapFruitCount;
  }
  // A time bomb needs both its colour and its count; with only one of them, no bomb is added.
  if (hasProperty(properties, "dlcolor") && hasProperty(properties, "time")) {
    map.mapCandyLayer->removeTileAt(x, row);
    const int time = propertyInt(properties, "time");
    addCandy(x, y, propertyInt(properties, "dlcolor"), Power::kTimeBomb, time);
    cells.dlCountDown = time;
  }
  return true;
}

void GameScene::placeRandomCandy(int x, int row, int lockPower) {
  const int y = tileCoorYToPosY(row);
  std::array<bool, PieceType::kLastColour + 1> allowed{};
  // Capping at kLastColour keeps the index inside the array when the record asks for more colours.
  // A count of zero allows none, and the cell gets no random piece.
  for (int colour = PieceType::kFirstColour; colour <= std::min<int>(cells.colourCount, PieceType::kLastColour); ++colour) {
    allowed[colour] = true;
  }
  const int directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : directions) {
    // Testing the farther cell is enough, since the nearer one lies between it and this cell.
    if (!isValidXY(x + 2 * d[0], y + 2 * d[1])) continue;
    const Candy* near = candyAt(x + d[0], y + d[1]);
    const Candy* far = candyAt(x + 2 * d[0], y + 2 * d[1]);
    // If the two cells to the left both hold colour 3, colour 3 is struck out; with colours 1 to 5
    // the draw is then among 1, 2, 4 and 5. The basic-type test keeps other piece types from being
    // used as an index.
    if (near && far && far->isBasicType() && near->type == far->type) allowed[far->type] = false;
  }
  const uint32_t candyGid = map.mapCandyLayer ? map.mapCandyLayer->tileGIDAt(x, row) : 0;
  if (candyGid == kDoubleLockGid) lockPower = Power::kBothLocks;

  int choices[PieceType::kLastColour];
  int count = 0;
  for (int colour = PieceType::kFirstColour; colour <= PieceType::kLastColour; ++colour) {
    if (allowed[colour]) choices[count++] = colour;
  }
  // With few colours the neighbours can rule out all of them; the cell then gets no random piece
  // rather than a ready-made line.
  if (count == 0) return;
  const int colour = choices[RandomSource::shared().nextIndex(count)];
  addCandy(x, y, colour, lockPower);
  // The lock's tile is removed only once a piece is in the cell. The layer used below cannot be
  // null, because the lock power was read from a tile on it.
  if (!cells.board[cellIndex(x, y)]) return;
  if (lockPower == Power::kBothLocks) {
    map.mapCandyLayer->removeTileAt(x, row);
  } else if (lockPower == Power::kLockFirstKind || lockPower == Power::kLockSecondKind) {
    map.mapBlockLayer->removeTileAt(x, row);
  }
}

// Works on cell corners, not cells, so both loops run one past the last cell. The four cells
// around a corner form a number: upper left 1, upper right 2, lower left 4, lower right 8. A lone
// cell at (0, 0) gives 2 at its lower left corner, 1 at lower right, 8 at upper left and 4 at
// upper right.
void GameScene::drawBorder() {
  // Reads the title layer rather than cellMask, so the outline follows the map even when a preset
  // fills the board. The bounds test comes first, as corners on the rim ask for cells outside.
  auto exists = [this](int x, int y) {
    return isValidXY(x, y) && map.mapTitleLayer->tileGIDAt(x, posYToTileCoorY(y)) != 0;
  };
  std::array<RefPtr<Texture>, 16> pictures;
  for (int i = 0; i <= kBoardSize; ++i) {
    for (int j = 0; j <= kBoardSize; ++j) {
      const int number = (exists(i - 1, j) ? 1 : 0) | (exists(i, j) ? 2 : 0) | (exists(i - 1, j - 1) ? 4 : 0) |
                         (exists(i, j - 1) ? 8 : 0);
      if (number == 0) continue;
      char name[64];
      std::snprintf(name, sizeof name, "share/border/Tile_%d@2x.png", number);
      if (!pictures[number]) pictures[number] = TextureCache::getInstance().addImage(name);
      if (!pictures[number]) continue;
      RefPtr<Sprite> piece = Sprite::createWithTexture(pictures[number].get());
      if (!piece) continue;
      piece->setAnchorPoint({0.5f, 0.5f});
      piece->setPosition(kCellSize * i, kCellSize * j);
      piece->setName(name);
      display.bottomLayer->addChild(piece.get(), -5);
    }
  }
}

void GameScene::centreColumns() {
  if (m_endColumn < m_firstColumn) return;
  // Moves the middle of the used columns to the middle of the layer. On a board 315 wide with
  // columns 0 to 6 in use, their middle is 7 * 35 / 2 = 122.5, so the shift is 157.5 - 122.5 = 35
  // units, or 17.5 on screen at scale 0.5.
  const float shift =
      display.bottomLayer->getContentSize().width / 2 - (m_firstColumn + m_endColumn + 1) * kCellSize / 2;
  // The shift is in board units; on screen it is as large as the board is scaled.
  display.bottomLayer->setPositionX(display.bottomLayer->getPositionX() +
                                    shift * display.bottomLayer->getScale());
  // These layers are siblings of bottomLayer, so without this the pieces and effects would stay
  // behind when the frame moves.
  for (Node* layer : {static_cast<Node*>(display.clipNode), display.effectLayer, display.scoreLayer}) {
    layer->setPositionX(display.bottomLayer->getPositionX());
  }
}

void GameScene::setGoalTotals() {
  goals.iceTotal = goals.leftJelly;
  goals.fruitTotal = goals.leftFruit;
  // Integer division makes this one plus one more for each full five fruits: 4 and 3 give 7 / 5 +
  // 1 = 2, and no fruit at all still gives 1.
  goals.levelMinFruitCount = (goals.fruitTotal[0] + goals.fruitTotal[1]) / 5 + 1;
}
