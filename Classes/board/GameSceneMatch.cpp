// GameScene, matching and scoring: the match check through one piece, the removal of a single piece
// with its points, ice, neighbour damage and collect goal, the score popups and the pair codes.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/TextureCache.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

// Finds the line through one piece, clears it and turns it into points and perhaps a special
// piece. The span is measured first, its cells are listed, clearLines removes them or sets them
// off, and lineBonus then picks the extra points and the new piece. removeCandy does the work for
// a single cell: ice, bonuses, neighbours, then peeling or taking off. Points are either shown and
// added on the spot or returned for the caller to add, never both. While a line is being cleared,
// m_inRun marks its cells so that neighbour damage passes them by.
constexpr int kPiecePoints = 60;
constexpr int kIceTwoLayersPoints = 2000;
constexpr int kIceOneLayerPoints = 1000;
constexpr int kObstaclePoints = 1000;
constexpr int kTimeBombPoints = 3000;
constexpr int kLockPoints = 1000;
constexpr int kColourBombBonus = 400;
constexpr int kBombBonus = 200;
constexpr int kStripeBonus = 120;
constexpr int kLineBonus = 60;
constexpr int kBonusSeconds = 5;
constexpr int kDogSleepTurns = 3;
constexpr double kScorePopupSeconds = 1.5;

// A piece a line removes directly rather than setting it off.
bool isPlainLinePiece(const Candy* candy) {
  // Locked pieces belong here too: removeCandy opens the lock and leaves the piece standing.
  const int p = candy->power;
  return candy->isBasicType() &&
         (p == Power::kPlain || p == Power::kBonusTime || p == Power::kTimeBomb || PieceCodes::isLock(p));
}

// Whether a collect target's code counts this piece.
bool collectCodeMatches(int code, int type, int power, int state) {
  // A colour code looks at the type alone, so a striped piece of that colour counts for it as well
  // as for a stripe target.
  if (PieceCodes::isColour(code)) return type == code;
  if (code == CollectCode::kStripe) return PieceCodes::isStripe(power);
  if (code == CollectCode::kColourBomb) return power == Power::kColourBomb;
  // A bomb whose state is not 0 does not count for a bomb target.
  if (code == CollectCode::kBomb) return power == Power::kBomb && state == 0;
  return false;
}

}  // namespace

bool GameScene::getResult(Candy* candy, int combo) {
  // A piece already taken off by an effect must not find a line from its empty cell.
  return isObjectValid(candy) && resolveLinesThrough(*candy, combo);
}

bool GameScene::resolveLinesThrough(Candy& candy, int combo) {
  if (!candy.isBasicType()) return false;
  // Position and colour are copied now because clearLines may take this very piece off the board;
  // `candy` is not to be read after that.
  const int x = candy.getX();
  const int y = candy.getY();
  const int t = candy.type;
  const LineSpan span = lineSpanAt(x, y, t);
  if (span.width() < 3 && span.height() < 3) return false;

  // The span was measured on the full board, so the bonus below still sees the whole line after
  // its pieces are gone.
  int total = clearLines(runCells(span, x, y));
  int created = Power::kPlain;
  total += lineBonus(span, combo, created);
  if (created != Power::kPlain) {
    // Placed only after the clearing, as the cell is usually still occupied before it and the new
    // piece would be cleared with the line.
    addCandy(x, y, t, created);
    playSoundEffect("sounds/teshu_candy.wav");
  }
  // The pieces' points come back unshown, so this one popup adds the whole sum: three plain pieces
  // at combo 1, with no ice or neighbours hit, give 3 * 60 + 60 = 240.
  if (total > 0) showScore(x, y, t, total);
  // The pop rises with the cascade's depth, up to its fifth step.
  static const std::string kPops[] = {"sounds/pop1.wav", "sounds/pop2.wav", "sounds/pop3.wav", "sounds/pop4.wav",
                                      "sounds/pop5.wav"};
  // Combo 1 plays the first sound; combo 5 and anything deeper play the last.
  playSoundEffect(kPops[std::clamp(combo, 1, 5) - 1]);
  return true;
}

// Both ends of a span are inclusive, and `up` is the larger y. The start cell itself is not
// checked. The walks have no bounds test of their own: they rely on candyAt giving null beyond the
// edge, and a busy piece also stops them.
GameScene::LineSpan GameScene::lineSpanAt(int x, int y, int colour) const {
  auto sameColour = [&](int cx, int cy) {
    const Candy* other = candyAt(cx, cy);
    return other && !other->busy && other->type == colour;
  };
  LineSpan span{x, x, y, y};
  while (sameColour(span.left - 1, y)) --span.left;
  while (sameColour(span.right + 1, y)) ++span.right;
  while (sameColour(x, span.up + 1)) ++span.up;
  while (sameColour(x, span.down - 1)) --span.down;
  return span;
}

std::vector<GameScene::RunCell> GameScene::runCells(const LineSpan& span, int x, int y) const {
  // Both runs (horizontal left to right, then vertical bottom to top), so every cell of them is hit
  // exactly once: neither twice through the crossing nor by a neighbour's damage.
  std::vector<RunCell> run;
  // May be one more than needed: a cross of 3 by 3 reserves six and lists five, since the crossing
  // cell is skipped in the column.
  run.reserve(span.width() + span.height());
  const bool row = span.width() >= 3;
  if (row) {
    // Each entry remembers the piece seen here, which lets clearLines notice when a cell has
    // changed since.
    for (int cx = span.left; cx <= span.right; ++cx) run.push_back({cx, y, candyAt(cx, y)});
  }
  if (span.height() >= 3) {
    for (int cy = span.down; cy <= span.up; ++cy) {
      if (row && cy == y) continue;
      run.push_back({x, cy, candyAt(x, cy)});
    }
  }
  return run;
}

int GameScene::clearLines(const std::vector<RunCell>& run) {
  // All cells are marked before the first removal; otherwise the first piece's neighbour damage
  // could reach pieces later in the line.
  for (const RunCell& cell : run) m_inRun[cellIndex(cell.x, cell.y)] = true;
  int total = 0;
  ++m_chainDepth;  // bombs waiting after a blast in this line are not set off again by the line
  for (const RunCell& cell : run) {
    Candy* piece = candyAt(cell.x, cell.y);
    // A bomb or stripe set off earlier in this loop may have emptied the cell or put another piece
    // there, and that one is not part of the line.
    if (!piece || piece != cell.piece.get()) continue;
    if (isPlainLinePiece(piece)) {
      total += removeCandy(cell.x, cell.y, false);
    } else if (piece->power == Power::kBomb) {
      // The effects of bombs and stripes add nothing to this total; only directly removed pieces
      // do.
      popBZ(cell.x, cell.y);
    } else if (piece->power == Power::kColumnStripe) {
      popS(cell.x, cell.y);
    } else if (piece->power == Power::kRowStripe) {
      popH(cell.x, cell.y);
    }
    // A colour bomb inside the line stays where it is.
  }
  // Lines can nest through effects, so the spent bombs are forgotten only when the outermost one
  // is done.
  if (--m_chainDepth == 0) m_spentBombs.clear();
  // A mark left behind would shield its cell from neighbour damage in later matches.
  for (const RunCell& cell : run) m_inRun[cellIndex(cell.x, cell.y)] = false;
  return total;
}

// The order of the tests decides: five in a row beats a crossing, and a crossing beats four, so 4
// by 3 makes a bomb and not a stripe. `created` is written only when a special is earned, so the
// caller sets it to plain first.
int GameScene::lineBonus(const LineSpan& span, int combo, int& created) const {
  const int h = span.width();
  const int v = span.height();
  if (h == 5 || v == 5) {
    LOG_DEBUG("getResult create POWER_CS");
    created = Power::kColourBomb;
    return kColourBombBonus;
  }
  if (h >= 3 && v >= 3) {
    LOG_DEBUG("getResult create POWER_BZ");
    created = Power::kBomb;
    return kBombBonus;
  }
  if (h == 4) {
    LOG_DEBUG("getResult create POWER_S");
    created = Power::kColumnStripe;
    // Only stripes and lines of three grow with the combo: four in a row at combo 3 gives 120 * 3
    // = 360, while the bomb bonuses stay fixed. A row of four makes a column stripe, a column of
    // four a row stripe.
    return kStripeBonus * combo;
  }
  if (v == 4) {
    LOG_DEBUG("getResult create POWER_H");
    created = Power::kRowStripe;
    return kStripeBonus * combo;
  }
  if (h == 3 || v == 3) return kLineBonus * combo;
  return 0;
}

// Returns the points of this cell and its damaged neighbours. With showScorePopup they are already
// in the score, so the caller must not add them again; without it the caller has to.
int GameScene::removeCandy(int x, int y, bool showScorePopup) {
  Candy* candy = candyAt(x, y);
  if (!candy || candy->busy) return 0;
  // Copied because the steps below alter or remove the piece, and collect targets are matched
  // against what it was.
  const int type = candy->type;
  const int power = candy->power;
  const int state = candy->state;
  int own = kPiecePoints;
  // Ice breaks even when the piece itself only loses a lock: a locked piece on one layer of ice
  // earns 60 + 1000 + 1000 = 2060.
  own += breakIce(x, y);
  own += removalBonus(type, power, x, y);
  // Neighbours' points: with showScore each neighbour has shown and added its own already.
  const int neighbours = damageNeighbours(candy, showScorePopup);
  forgetHint(candy);
  if (showScorePopup) showScore(x, y, type, own);
  static const std::string kBurst = "share/particle/bzbase.plist";  // every piece taken shows it
  showParticle(kBurst, x, y, 0);
  // A piece that only loses a layer or lock stays on the board and counts neither as removed nor
  // as collected.
  if (!peelLayerOrLock(candy)) takeOffBoard(candy, type, power, state);
  updateTargetShow();
  return own + neighbours;
}

// Takes one layer per call, and leftJelly counts layers: a two-layer cell pays 2000, then 1000,
// and lowers it twice. The mask is what the rules read, so it changes even when there is no tile
// layer to redraw.
int GameScene::breakIce(int x, int y) {
  const int idx = cellIndex(x, y);
  if (cells.cellMask[idx] == CellMask::kIceTwoLayers) {
    if (map.mapIceLayer) map.mapIceLayer->setTileGID(IceTile::kOneLayerGid, x, posYToTileCoorY(y));
    cells.cellMask[idx] = CellMask::kIceOneLayer;
    --goals.leftJelly;
    return kIceTwoLayersPoints;
  }
  if (cells.cellMask[idx] == CellMask::kIceOneLayer) {
    if (map.mapIceLayer) map.mapIceLayer->removeTileAt(x, posYToTileCoorY(y));
    cells.cellMask[idx] = CellMask::kPlain;
    --goals.leftJelly;
    return kIceOneLayerPoints;
  }
  return 0;
}

int GameScene::removalBonus(int type, int power, int x, int y) {
  int points = 0;
  if (type == PieceType::kBlockerOneLayer || type == PieceType::kBlockerTwoLayers ||
      type == PieceType::kBlockerThreeLayers) {
    points += kObstaclePoints;
  }
  if (type == PieceType::kChocolate) {
    points += kObstaclePoints;
    turn.chocolateHit = true;
  }
  if (power == Power::kTimeBomb) {
    LOG_DEBUG("removeCandy POWER_DL: %d, %d", x, y);
    // Only counted here; nothing is spawned during the removal.
    ++turn.dlToSpawn;
    points += kTimeBombPoints;
  } else if (PieceCodes::isLock(power)) {
    points += kLockPoints;
  }
  // A bonus piece adds time only while the clock still runs; after time is up it stays up.
  if (power == Power::kBonusTime && !outcome.awarding && !outcome.clockRanOut)
    goals.lefttime += kBonusSeconds;
  return points;
}

// Calls removeCandy for neighbours that give way at once, which comes back here for each of them.
// A locked piece passes no damage on, so opening one lock does not open the next.
int GameScene::damageNeighbours(const Candy* candy, bool showScorePopup) {
  // Only a colour piece's own removal hurts its neighbours, and never a hammer's blow.
  if (boosters.m_propType != kPropNone || !candy->isBasicType() || PieceCodes::isLock(candy->power)) return 0;
  const int x = candy->getX();
  const int y = candy->getY();
  int points = 0;
  const int around[4][2] = {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}};
  for (const auto& cell : around) {
    Candy* next = candyAt(cell[0], cell[1]);
    // The null test comes first so that no cell index is computed for a position off the board.
    if (!next || m_inRun[cellIndex(cell[0], cell[1])]) continue;
    // The first kind of lock is missing here because a neighbour's match does not open it. A piece
    // with both locks loses the second kind and keeps the first.
    if (next->type == PieceType::kBlockerOneLayer || next->type == PieceType::kChocolate ||
        next->type == PieceType::kOneHitBlocker || next->power == Power::kLockSecondKind ||
        next->power == Power::kBothLocks) {
      points += removeCandy(cell[0], cell[1], showScorePopup);
      continue;
    }
    // These neighbours change without earning points.
    hitNeighbour(next);
  }
  return points;
}

void GameScene::hitNeighbour(Candy* next) {
  switch (next->type) {
    case PieceType::kBlockerTwoLayers:
    case PieceType::kBlockerThreeLayers:
    case PieceType::kBlockerFourLayers:
    case PieceType::kBlockerFiveLayers:
      // A two-layer blocker becomes a one-layer one, and the next hit from beside then removes it
      // through damageNeighbours.
      next->setType(PieceCodes::blockerWithOneLayerLess(next->type), Power::kObstacle);
      break;
    case PieceType::kMysteryBox: {
      static constexpr int kBoxContents[] = {PieceType::kBlockerOneLayer, PieceType::kBlockerTwoLayers,
                                             PieceType::kBlockerThreeLayers, PieceType::kChocolate,
                                             PieceType::kOneHitBlocker};
      // The 5 must match the length of kBoxContents.
      next->setType(kBoxContents[RandomSource::shared().nextIndex(5)], Power::kObstacle);
      break;
    }
    case PieceType::kDog:
      // Only a dog that is awake is put to sleep; hitting one already asleep does not start its
      // three turns again.
      if (next->power == Power::kObstacle) {
        next->setType(PieceType::kDog, Power::kSleepingDog);
        next->state = kDogSleepTurns;
      }
      break;
    default: break;
  }
}

void GameScene::forgetHint(Candy* candy) {
  // The piece and the hint list point at each other, so both sides are cleared. Slot -1 means the
  // piece is in no hint.
  if (candy->hintSlot >= 0 && candy->hintSlot < static_cast<int>(turn.hintCandies.size())) {
    turn.hintCandies[candy->hintSlot].reset();
    candy->hintSlot = -1;
  }
}

// True means the piece stays on the board in a weaker form, and the caller must then not take it
// off.
bool GameScene::peelLayerOrLock(Candy* candy) {
  const int type = candy->type;
  const int power = candy->power;
  if (type == PieceType::kBlockerTwoLayers || type == PieceType::kBlockerThreeLayers) {
    candy->setType(PieceCodes::blockerWithOneLayerLess(type), Power::kObstacle);
  } else if (power == Power::kLockFirstKind || power == Power::kLockSecondKind) {
    candy->setToNormal();
    candy->setType(type, Power::kPlain);
  } else if (power == Power::kBothLocks) {
    // Only one lock goes at a time, so this piece needs another removal to be freed and a further
    // one to leave.
    candy->setType(type, Power::kLockFirstKind);
  } else {
    return false;
  }
  return true;
}

void GameScene::takeOffBoard(Candy* candy, int type, int power, int state) {
  // The cell is emptied before the piece is told to go, so a lookup made from then on no longer
  // finds it.
  cells.board[candy->getIdx()] = nullptr;
  if (cells.dogCandy.get() == candy) cells.dogCandy.reset();  // the dog has left the board
  candy->remove();
  // This count later sets the coins for a win through coinsForWin.
  ++goals.removedCount;
  if (!goals.levelItem || goals.levelItem->getPassType() != LevelItem::kPassCollect) return;
  const int targets = std::min(goals.levelItem->getCollectTargetCount(), LevelItem::kMaxCollectTargets);
  for (int i = 0; i < targets; ++i) {
    // There is no break: one piece may count for several targets, such as its colour and its
    // stripe.
    if (collectCodeMatches(goals.levelItem->getCollectCode(i), type, power, state)) collectOne(i);
  }
}

// Adds the points to the score even when no label can be shown. Each cell has one label, found by
// its index and used again for every popup there.
void GameScene::showScore(int x, int y, int type, int points) {
  // Blockers have types beyond the colours and so take the last colour in play. The inner max
  // keeps the clamp's upper bound from falling below 1.
  const int colour = std::clamp(type, 1, std::max(1, cells.colourCount));
  if (display.scoreLayer && isValidXY(x, y)) {
    if (auto* label = dynamic_cast<LabelAtlas*>(display.scoreLayer->getChildByTag(cellIndex(x, y)))) {
      // The digits take the piece's colour; the pictures are named once, not per popup.
      static const std::string kPictures[] = {"share/score1.png", "share/score2.png", "share/score3.png",
                                              "share/score4.png", "share/score5.png", "share/score6.png"};
      if (colour <= static_cast<int>(std::size(kPictures))) {
        const std::string& picture = kPictures[colour - 1];
        // The picture is changed only if it is already cached; otherwise the label keeps its
        // present digits.
        if (TextureCache::getInstance().find(picture)) label->setImage(picture);
      }
      label->setString(std::to_string(points));
      label->setPosition(cellInLayer(display.scoreLayer, x, y));
      // A popup still fading here would otherwise go on, and its closing Hide would cut the new
      // one short.
      label->stopAllActions();
      label->setScale(0);
      label->setOpacity(255);
      label->setVisible(true);
      label->runAction(Sequence::create({Spawn::create({FadeOut::create(kScorePopupSeconds),
                                                        ScaleTo::create(kScorePopupSeconds, 1.0f)}),
                                         Hide::create()}));
    }
  }
  addScore(points);
}

void GameScene::addScore(int points) {
  goals.score += points;
  updateScore();
}

// A target already met stays at zero: pieces collected beyond it count for nothing more.
void GameScene::collectOne(int target) {
  goals.targetLeft[target] = std::max(goals.targetLeft[target] - 1, 0);
}

// Counts one unit towards a target without removing a piece. The code has to be equal, with none
// of the matching by type and power that takeOffBoard uses, and the display is refreshed only if a
// target had it.
void GameScene::updateRationPower(int code) {
  if (!goals.levelItem || goals.levelItem->getPassType() != LevelItem::kPassCollect) return;
  const int targets = std::min(goals.levelItem->getCollectTargetCount(), LevelItem::kMaxCollectTargets);
  bool counted = false;
  for (int i = 0; i < targets; ++i) {
    if (goals.levelItem->getCollectCode(i) != code) continue;
    collectOne(i);
    counted = true;
  }
  if (counted) updateTargetShow();
}
