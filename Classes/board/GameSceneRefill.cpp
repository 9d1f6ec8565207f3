// GameScene, refill and cascade: pieces fall within their column segments, come through portals, slide
// diagonally into cells nothing can fill from above and drop in at producers; every landing is tested
// for a line with the combo one higher; once nothing moves and no timed effect waits, the waiting bombs
// blast again, a cascade earns its praise and the turn ends.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

// The tags let fallInto find a piece's fall, portal arrival or slide among its running actions and
// stop that one by itself.
constexpr int kTagFall = 102;
constexpr int kTagPortal = 103;
constexpr int kTagSlide = 104;
constexpr double kFallPointsPerSecond = 175;
constexpr double kSlidePointsPerSecond = 245;

// Rows count upwards, so a segment runs from its bottom, the lower y, to its top. Pieces enter at
// the top and rest from the bottom up.
bool isSegmentTop(int role) {
  return role == GameScene::kRoleStart || role == GameScene::kRolePortalOut || role == GameScene::kRoleBegin;
}
bool isSegmentBottom(int role) {
  return role == GameScene::kRoleEnd || role == GameScene::kRoleFruitEnd || role == GameScene::kRolePortalIn;
}

// Whether cell `idx` can hold a piece and holds none; the piece is read first, as most cells hold one.
bool isEmptyCell(const BoardCells& cells, int idx) {
  return !cells.board[idx] && cells.cellMask[idx] > CellMask::kHole;
}

// Whether some cell that can hold a piece holds none. Asked on every landing and mostly answered no.
bool hasEmptyCell(const BoardCells& cells) {
  for (int idx = 0; idx < BoardCells::kCellCount; ++idx) {
    if (isEmptyCell(cells, idx)) return true;
  }
  return false;
}

// Seconds for a piece on the board to fall dy points: five cells a second, faster for longer falls.
double fallSeconds(double dy) {
  // The divisor grows by a tenth for each cell of the fall: at five cells a second, one cell takes
  // 0.2 / 1.1, about 0.18 s, and five cells take 1 / 1.5, about 0.67 s, instead of a full second.
  const double f = 1 + 0.1 * dy / GameScene::kCellSize;
  return dy / (kFallPointsPerSecond * f);
}

}  // namespace

void GameScene::addMoving(Candy* candy) { turn.movingCandies.emplace_back(candy); }

void GameScene::dropMoving(const Candy* candy) { turn.movingCandies.remove(candy); }

// While this is true onClearEndFinish holds the turn open, so a piece put on the list must come
// off it when it lands.
bool GameScene::anyPieceMoving() { return turn.movingCandies.anyAlive(); }

void GameScene::startFall(Candy* candy, int x, int y, int combo) {
  const Vec2 target = xyToBoxPos(x, y);
  // The clamp keeps the duration from going negative when the piece already stands at or below its
  // target.
  const double dy = std::max(0.0, static_cast<double>(candy->getPosition().y - target.y));
  // The callback holds the piece weakly, so a piece destroyed during its fall is not touched when
  // the action ends.
  WeakPtr<Candy> weak(candy);
  RefPtr<Sequence> fall = Sequence::create({EaseSineIn::create(MoveTo::create(fallSeconds(dy), target)),
                                            CallFunc::create([this, weak, combo] {
                                              if (Candy* piece = weak.get()) onClearEnd(piece, combo);
                                            })});
  fall->setTag(kTagFall);
  candy->runAction(fall.get());
}

// Lets fruit out, tries to fill the gaps and, if nothing moved, tries to end the turn. True means
// the ending has been dealt with; false means pieces were set moving or something is still
// awaited. The overload for one column answers the opposite question: there true means a piece
// moved.
bool GameScene::clearResult(int combo) {
  if (goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassFruit) {
    // Only an exit lets a fruit out, and only one resting there: the other cells are passed over at once
    // (this runs on every landing). The cells go column by column, as cellIndex orders them.
    for (int idx = 0; idx < kCellCount; ++idx) {
      if (cells.cellRole[idx] != kRoleFruitEnd) continue;
      const Candy* piece = cells.board[idx];
      if (piece && piece->isTransportType() && !piece->busy) removeXR(idx / kBoardSize, idx % kBoardSize);
    }
  }
  // Most landings find every cell taken (a falling piece holds its cell from the moment it starts), and
  // then nothing can fall, drop in or slide: the passes over the columns are skipped.
  const bool moved = hasEmptyCell(cells) && fillEmptyCells(combo);
  if (moved) return false;
  return onClearEndFinish(combo);
}

// Splits each column into segments and fills them one after another. The scan goes upwards, so a
// bottom is met before its top, and the pair is handled as soon as both are known; a column may
// hold several.
bool GameScene::fillEmptyCells(int combo) {
  bool moved = false;
  for (int x = 0; x < kBoardSize; ++x) {
    int top = -1, bottom = -1;
    bool segment = false;
    for (int y = 0; y < kBoardSize; ++y) {
      const int role = cells.cellRole[cellIndex(x, y)];
      if (isSegmentTop(role)) top = y;
      if (isSegmentBottom(role)) bottom = y;
      if (top >= 0 && bottom >= 0) {
        // The call stands before the || so that it still runs once moved is true; the other way
        // round, the remaining segments would be skipped.
        moved = clearResult(x, top, bottom, combo) || moved;
        segment = true;
        top = bottom = -1;
      }
    }
    if (segment) continue;
    // A column without a complete segment is treated as one, from its lowest usable cell to its
    // highest. Pieces can still fall there, but new ones come in only if the highest cell is a
    // start or a portal exit.
    int lowest = -1, highest = -1;
    for (int y = 0; y < kBoardSize; ++y) {
      if (cells.cellMask[cellIndex(x, y)] <= CellMask::kHole) continue;
      if (lowest < 0) lowest = y;
      highest = y;
    }
    if (lowest >= 0) moved = clearResult(x, highest, lowest, combo) || moved;
  }
  // Slides come after the columns, so a straight fall gets the first claim on an empty cell.
  if (checkMove()) moved = true;
  return moved;
}

// Works from the bottom up, so the lowest gap takes the nearest piece above it and the gap that
// piece leaves is met later in the same loop. With cells 0 and 1 empty and pieces at 2 and 3, the
// piece at 2 goes to 0 and the one at 3 to 1.
bool GameScene::clearResult(int x, int top, int bottom, int combo) {
  bool moved = false;
  int produced = 0;
  for (int y = bottom; y <= top; ++y) {
    if (!isEmptyCell(cells, cellIndex(x, y))) continue;
    const int above = firstPieceAbove(x, y, top);
    if (above >= 0) {
      Candy* piece = cells.board[cellIndex(x, above)];
      // The nearest piece is stuck and shuts this cell off from above, so it stays empty for a
      // slide. The loop goes on because cells above the stuck piece can still be filled.
      if (!piece->canFall()) continue;
      // A piece already falling is sent on to the lower cell; the pass ends there and resumes when it lands.
      if (fallInto(piece, x, above, y, combo)) return true;
      moved = true;
      continue;
    }
    // Reached only when no piece is left between this cell and the top, so the gap needs one from
    // outside. A portal delivers into the top cell, not into y, while a producer aims its piece
    // straight at y.
    const int topRole = cells.cellRole[cellIndex(x, top)];
    if (topRole == kRolePortalOut) {
      moved = bringThroughPortal(x, top, combo) || moved;
    } else if (topRole == kRoleStart) {
      moved = produceCandy(x, y, top, produced++, combo) || moved;
    }
  }
  return moved;
}

// Returns the row of the nearest piece above y, or -1. Cells that fail isValidCandyXY are passed
// over, so a piece can fall across them.
int GameScene::firstPieceAbove(int x, int y, int top) const {
  for (int yy = y + 1; yy <= top; ++yy) {
    if (isValidCandyXY(x, yy) && cells.board[cellIndex(x, yy)]) return yy;
  }
  return -1;
}

// Gives the piece its new cell at once and lets the picture follow, so later steps of the pass
// already see the old cell as free. Returns true if the piece was already falling, which ends the
// caller's pass.
bool GameScene::fallInto(Candy* piece, int x, int fromY, int toY, int combo) {
  // Most pieces sent down are at rest with nothing running: one question then answers all three.
  const bool animated = piece->getNumberOfRunningActions() > 0;
  if (animated && (piece->getActionByTag(kTagSlide) || piece->getActionByTag(kTagPortal))) {
    piece->stopActionByTag(kTagSlide);
    piece->stopActionByTag(kTagPortal);
    // A slide cut short leaves the picture between two columns. It is put on the cell the piece
    // already holds, so the new fall starts in the right column.
    piece->setPosition(xyToBoxPos(piece->getX(), piece->getY()));
  }
  const bool falling = animated && piece->getActionByTag(kTagFall) != nullptr;
  cells.board[cellIndex(x, fromY)] = nullptr;
  piece->busy = true;
  piece->boardPos = Vec2(static_cast<float>(x), static_cast<float>(toY));
  cells.board[cellIndex(x, toY)] = piece;
  addMoving(piece);
  // The old fall has to go before the new one starts, or both would move the piece and the old
  // callback would report a landing too early. The new fall starts from the current height, so
  // there is no jump.
  if (falling) piece->stopActionByTag(kTagFall);
  startFall(piece, x, toY, combo);
  return falling;
}

// Looks for the portal whose exit is this segment's top and moves the piece at its entrance there.
// False means that no portal ends here, the entrance has no piece ready, or the exit is taken.
bool GameScene::bringThroughPortal(int x, int top, int combo) {
  for (const auto& [from, to] : cells.portals) {
    // An entry with a negative x has no entrance and is passed over.
    if (from.x < 0) continue;
    if (static_cast<int>(to.x) != x || static_cast<int>(to.y) != top) continue;
    Candy* entering = candyAt(static_cast<int>(from.x), static_cast<int>(from.y));
    // Only a piece that can fall travels: a lock or a block stays at the entrance.
    if (!entering || entering->busy || !entering->canFall() || cells.board[cellIndex(x, top)]) return false;
    cells.board[entering->getIdx()] = nullptr;
    entering->boardPos = Vec2(static_cast<float>(x), static_cast<float>(top));
    cells.board[cellIndex(x, top)] = entering;
    entering->busy = true;
    addMoving(entering);
    entering->setPosition(xyToBoxPos(x, top));
    WeakPtr<Candy> weak(entering);
    // The landing goes through an action even with no delay: calling onClearEnd directly would
    // start another fill while the caller is still walking the columns.
    RefPtr<Sequence> arrive = Sequence::create({DelayTime::create(0), CallFunc::create([this, weak, combo] {
                                                  if (Candy* p = weak.get()) onClearEnd(p, combo);
                                                })});
    arrive->setTag(kTagPortal);
    entering->runAction(arrive.get());
    return true;
  }
  return false;
}

// Makes a new piece that already owns cell (x, y) and falls in from above the segment. k is how
// many pieces this pass has already produced for the segment; it stacks them so that they don't
// start on top of one another.
bool GameScene::produceCandy(int x, int y, int top, int k, int combo) {
  RandomSource& random = RandomSource::shared();
  int type = 1 + random.nextIndex(cells.colourCount);
  bool fruit = false;
  if (goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassFruit) {
    const int left = goals.leftFruit[0] + goals.leftFruit[1];
    // Tops up the fruit on the board to the level's minimum, but not beyond what is still to be
    // collected: with one fruit left and a minimum of two, the limit is min(1, 2) = 1, so a second
    // is not sent while one is on the board.
    if (goals.inMapFruitCount < std::min(left, goals.levelMinFruitCount)) {
      if (goals.leftFruit[0] <= 0 && goals.leftFruit[1] > 0) {
        type = PieceType::kFruitB;
        fruit = true;
      } else if (goals.leftFruit[1] <= 0 && goals.leftFruit[0] > 0) {
        type = PieceType::kFruitA;
        fruit = true;
      } else if (goals.leftFruit[0] > 0 && goals.leftFruit[1] > 0) {
        type = random.nextIndex(2) == 0 ? PieceType::kFruitA : PieceType::kFruitB;
        fruit = true;
      }
    }
  }
  int power = Power::kPlain;
  if (goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassTime &&
      random.nextDouble() > 0.98) {
    power = Power::kBonusTime;
  }
  // Owed time bombs are paid off one per new piece, and they override a bonus time drawn just
  // above.
  if (turn.dlToSpawn > 0) {
    --turn.dlToSpawn;
    power = Power::kTimeBomb;
  }
  RefPtr<Candy> candy = Candy::create(type, power);
  if (!candy || !display.candyLayer) return false;
  // Counted only once the piece exists; removeXR takes it off the count when the fruit leaves.
  if (fruit) ++goals.inMapFruitCount;
  candy->setCountDown(cells.dlCountDown);
  candy->setPosition(Vec2((x + 0.5f) * kCellSize, (top + k + 1 + 0.5f) * kCellSize));
  candy->busy = true;
  candy->boardPos = Vec2(static_cast<float>(x), static_cast<float>(y));
  cells.board[cellIndex(x, y)] = candy.get();
  addMoving(candy.get());
  display.candyLayer->addChild(candy.get());
  // Rows from the starting row, top + k + 1, down to y. With top 8 and cells 7 and 8 empty, the
  // first piece has k 0 and falls 8 + 0 - 7 + 1 = 2 rows, the second has k 1 and also falls 2, so
  // they come down in step, in 0.4 / 1.2, about 0.33 s.
  const int d = top + k - y + 1;
  WeakPtr<Candy> weak(candy.get());
  RefPtr<Sequence> fall =
      Sequence::create({EaseSineIn::create(MoveBy::create(0.2 * d / (1 + 0.1 * d), Vec2(0, -kCellSize * d))),
                        CallFunc::create([this, weak, combo] {
                          if (Candy* piece = weak.get()) onClearEnd(piece, combo);
                        })});
  fall->setTag(kTagFall);
  candy->runAction(fall.get());
  return true;
}

// Starts at most one slide per call, into the first empty cell found that has no supply from
// above. The next slide waits for a later pass, which sees the board as this one left it.
bool GameScene::checkMove() {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      if (!isEmptyCell(cells, cellIndex(x, y))) continue;
      const int role = cells.cellRole[cellIndex(x, y)];
      // isUpperCanProduce looks only above the cell, so the cell's own role is tested here first.
      if (role == kRoleStart || role == kRolePortalOut || isUpperCanProduce(x, y)) continue;
      for (const int fromX : {x + 1, x - 1}) {
        const int fromY = y + 1;
        if (!isValidCandyXY(fromX, fromY)) continue;
        Candy* piece = cells.board[cellIndex(fromX, fromY)];
        // Only a piece at rest may be pulled sideways; one in motion already has a target cell.
        if (!piece || !piece->canFall() || piece->busy || piece->getNumberOfRunningActions() > 0) continue;
        // A piece at the bottom of its segment stays there, so fruit keeps its exit and a portal
        // entrance keeps its traveller.
        if (isSegmentBottom(cells.cellRole[cellIndex(fromX, fromY)])) continue;
        addMoving(piece);
        // The slide carries combo 0, so a line it makes on landing is tested with combo 1.
        moveCandy(fromX, fromY, x, y, 0);
        return true;
      }
    }
  }
  return false;
}

// Moves a piece to an empty cell on the board first and then in the picture. It does nothing if
// the source is empty, or if the target is off the board or taken.
void GameScene::moveCandy(int fromX, int fromY, int toX, int toY, int combo) {
  Candy* piece = candyAt(fromX, fromY);
  if (!piece || !isValidXY(toX, toY) || cells.board[cellIndex(toX, toY)]) return;
  cells.board[cellIndex(fromX, fromY)] = nullptr;
  cells.board[cellIndex(toX, toY)] = piece;
  piece->boardPos = Vec2(static_cast<float>(toX), static_cast<float>(toY));
  piece->busy = true;
  addMoving(piece);
  const Vec2 target = xyToBoxPos(toX, toY);
  // Timed by height alone, so the target must lie in another row; a drop of 35 points takes 35 /
  // 245, about 0.14 s.
  const double dy = std::fabs(piece->getPosition().y - target.y);
  WeakPtr<Candy> weak(piece);
  RefPtr<Sequence> slide = Sequence::create({MoveTo::create(dy / kSlidePointsPerSecond, target),
                                             CallFunc::create([this, weak, combo] {
                                               if (Candy* p = weak.get()) onClearEnd(p, combo);
                                             })});
  slide->setTag(kTagSlide);
  piece->runAction(slide.get());
}

// Tells whether a start or portal exit higher in the column can feed this cell. The order of tests
// matters: the end of another segment or a stuck piece cuts the supply, even when the stuck piece
// sits in the source cell itself.
bool GameScene::isUpperCanProduce(int x, int y) const {
  if (!isValidCandyXY(x, y)) return false;
  for (int yy = y + 1; yy < kBoardSize; ++yy) {
    const int role = cells.cellRole[cellIndex(x, yy)];
    if (isSegmentBottom(role)) return false;
    const Candy* piece = cells.board[cellIndex(x, yy)];
    if (piece && !piece->canFall()) return false;
    if (role == kRoleStart || role == kRolePortalOut) return true;
  }
  return false;
}

// Falls, slides and portal arrivals all end here. The piece first tries to slide on; if it can't,
// it comes to rest, is tested for an exit or a line, and the board is filled again.
void GameScene::onClearEnd(Candy* candy, int combo) {
  if (!holdsItsCell(*candy)) {
    // Taken off the board while it moved: it simply drops out of the cascade.
    dropMoving(candy);
    onClearEndFinish(combo);
    return;
  }
  const int x = candy->getX();
  const int y = candy->getY();
  candy->setPosition(xyToBoxPos(x, y));
  if (!isSegmentBottom(cells.cellRole[cellIndex(x, y)])) {
    for (const int toX : {x - 1, x + 1}) {
      const int toY = y - 1;
      if (!isValidCandyXY(toX, toY) || cells.board[cellIndex(toX, toY)]) continue;
      const int role = cells.cellRole[cellIndex(toX, toY)];
      if (role == kRolePortalOut || role == kRoleStart || isUpperCanProduce(toX, toY)) continue;
      // The piece stays busy and on the moving list while it slides on, so the turn can't end
      // between the two moves.
      moveCandy(x, y, toX, toY, combo);
      return;
    }
  }
  // Must come before the tests below: removeXR refuses a busy piece, and the turn can't end while
  // this one is listed as moving.
  candy->busy = false;
  dropMoving(candy);
  // Many pieces can land at the same combo; the sound plays for the first of them.
  if (turn.dropSoundCombo != combo) {
    playSoundEffect("sounds/drop.wav");
    turn.dropSoundCombo = combo;
  }
  bool settled;
  // The candy may be gone after this test, so it is not used below. A line found at combo 1
  // refills at combo 2.
  if (removeXR(x, y) || resolveLinesThrough(*candy, combo + 1)) {
    m_turnCombo = std::max(m_turnCombo, combo + 1);
    settled = clearResult(combo + 1);
  } else {
    settled = clearResult(combo);
  }
  // If settled is true the ending has already run inside clearResult, and a second call would run
  // it twice.
  if (!settled) onClearEndFinish(combo);
}

bool GameScene::removeXR(int x, int y) {
  if (!isValidXY(x, y) || cells.cellRole[cellIndex(x, y)] != kRoleFruitEnd) return false;
  Candy* candy = candyAt(x, y);
  if (!candy || !candy->isTransportType() || candy->busy) return false;
  // Read before removeCandy, so that the piece is not touched after its removal.
  const int kind = candy->type == PieceType::kFruitA ? 0 : 1;
  removeCandy(x, y);
  // Lowering this count lets produceCandy send the next fruit if more are due.
  --goals.inMapFruitCount;
  if (goals.leftFruit[kind] > 0) --goals.leftFruit[kind];
  showScore(x, y, 1, 10000);
  updateTargetShow();
  playSoundEffect("sounds/xr_down.wav");
  return true;
}

// Returns false while a piece moves or a timed effect is pending; whichever ends last gets here
// again. Otherwise it either ends the turn or sets off the waiting bombs, and returns true for
// both.
bool GameScene::onClearEndFinish(int combo) {
  if (anyPieceMoving() || m_pendingEffects > 0) return false;
  if (turn.pendingBombs.empty() && turn.pendingDoubleBombs.empty()) {
    LOG_DEBUG("onClearEnd all clear finish");
    if (combo <= 1) {
      onHintHide(nullptr);
    } else {
      showPraise(combo);
    }
    return true;
  }
  LOG_DEBUG("onClearEnd all clear finish baozhuang size > 0");
  // Work from snapshots: a blast may make new waiting bombs, which wait for the next settle.
  std::list<WeakPtr<Candy>> bombs, doubleBombs;
  bombs.swap(turn.pendingBombs);
  doubleBombs.swap(turn.pendingDoubleBombs);
  // Holding the depth above zero across both lists keeps m_spentBombs until the last blast is
  // done; it is cleared only at the outermost level.
  ++m_chainDepth;
  blastWaitingBombs(bombs, 1, "share/particle/baozhuangbaozha1.plist");
  blastWaitingBombs(doubleBombs, 2, "share/particle/baozhuangbaozha2.plist");
  if (--m_chainDepth == 0) m_spentBombs.clear();
  // The blasts count as one more cascade step. If they leave nothing to fill, this call comes back
  // to onClearEndFinish, now with the old bombs off the lists.
  clearResult(combo + 1);
  return true;
}

// Goes from the newest bomb to the oldest. An earlier blast may remove a later bomb, so each is
// checked just before its turn.
void GameScene::blastWaitingBombs(std::list<WeakPtr<Candy>>& bombs, int half, const char* particle) {
  for (auto it = bombs.rbegin(); it != bombs.rend(); ++it) {
    Candy* bomb = it->get();
    // Only a bomb still holding its cell blasts: one matched or struck since has gone.
    if (!bomb || !holdsItsCell(*bomb) || bomb->power != Power::kBomb) continue;
    // Cell and colour are copied first because the blast may remove the bomb, and the particle
    // still needs them.
    const int bx = bomb->getX();
    const int by = bomb->getY();
    const int colour = bomb->type;
    popArea(bx, by, half);
    showParticle(particle, bx, by, colour);
  }
}

// Needs a combo of at least 2, since i - 2 indexes the voices; onClearEndFinish sees to that.
// Combo 2 gives voice 0 and picture lj1, while 5 and above give voice 3 and lj4.
void GameScene::showPraise(int combo) {
  static const char* const kVoices[] = {"s_sweet", "s_tasty", "s_divine", "s_delicious"};
  const int i = std::min(combo, 5);
  if (Application::getInstance().getCurrentLanguage() == "zh") {
    char voice[48];
    std::snprintf(voice, sizeof voice, "sounds/%s.wav", kVoices[i - 2]);
    playSoundEffect(voice);
  }
  char picture[32];
  std::snprintf(picture, sizeof picture, "lj%d.png", i - 1);
  RefPtr<Sprite> praise = display.topLayer ? Sprite::createWithSpriteFrameName(picture) : nullptr;
  if (!praise) praise = display.topLayer ? Sprite::create(std::string("images/") + picture) : nullptr;
  // Without a picture no animation will call onHintHide, so it is called here, or the turn would
  // hang.
  if (!praise) {
    onHintHide(nullptr);
    return;
  }
  const Size area = display.topLayer->getContentSize();
  praise->setPosition(Vec2(area.width / 2, area.height / 2));
  praise->setScale(0);
  display.topLayer->addChild(praise.get());
  // The picture grows to full size while rising 50 points in half a second; onHintHide then
  // receives it and carries on.
  praise->runAction(Sequence::create({Spawn::create({ScaleTo::create(0.5, 1.0f), MoveBy::create(0.5, Vec2(0, 50))}),
                                      CallFunc::create([this](Node* self) { onHintHide(self); })}));
}

void GameScene::onHideMe(Node* node) {
  if (node) node->setVisible(false);
}

// Detaching may drop the last reference to the node, so nothing touches it afterwards.
void GameScene::onRemoveMe(Node* node) {
  if (node) node->removeFromParent();
}
