// GameScene, matching and scoring: the match check through one piece, the removal of a single piece
// with its points, ice, neighbour damage and collect goal, the score popups and the pair codes.
#include <algorithm>
#include <cstdio>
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
  const int p = candy->power;
  return candy->isBasicType() &&
         (p == Power::kPlain || p == Power::kBonusTime || p == Power::kTimeBomb || PieceCodes::isLock(p));
}

// Whether a collect target's code counts this piece.
bool collectCodeMatches(int code, int type, int power, int state) {
  if (PieceCodes::isColour(code)) return type == code;
  if (code == CollectCode::kStripe) return PieceCodes::isStripe(power);
  if (code == CollectCode::kColourBomb) return power == Power::kColourBomb;
  if (code == CollectCode::kBomb) return power == Power::kBomb && state == 0;
  return false;
}

// One cell of a line, held by the piece that matched so that a cell refilled or changed meanwhile is
// left alone.
struct RunCell {
  int x, y;
  WeakPtr<Candy> piece;
};

}  // namespace

bool GameScene::getResult(Candy* candy, int combo) {
  // A piece already taken off by an effect must not find a line from its empty cell.
  if (!isObjectValid(candy) || !candy->isBasicType()) return false;
  const int x = candy->getX();
  const int y = candy->getY();
  const int t = candy->type;

  auto sameColour = [&](int cx, int cy) {
    const Candy* other = candyAt(cx, cy);
    return other && !other->busy && other->type == t;
  };
  int left = x, right = x, down = y, up = y;
  while (sameColour(left - 1, y)) --left;
  while (sameColour(right + 1, y)) ++right;
  while (sameColour(x, up + 1)) ++up;
  while (sameColour(x, down - 1)) --down;
  const int h = right - left + 1;
  const int v = up - down + 1;
  if (h < 3 && v < 3) return false;

  // Collect both runs first (horizontal left to right, then vertical bottom to top), so every cell of
  // them is hit exactly once: neither twice through the crossing nor by a neighbour's damage.
  std::vector<RunCell> run;
  if (h >= 3) {
    for (int cx = left; cx <= right; ++cx) run.push_back({cx, y, candyAt(cx, y)});
  }
  if (v >= 3) {
    for (int cy = down; cy <= up; ++cy) {
      if (h >= 3 && cy == y) continue;
      run.push_back({x, cy, candyAt(x, cy)});
    }
  }
  for (const RunCell& cell : run) m_inRun[cellIndex(cell.x, cell.y)] = true;

  int total = 0;
  ++m_chainDepth;  // bombs waiting after a blast in this line are not set off again by the line
  for (const RunCell& cell : run) {
    Candy* piece = candyAt(cell.x, cell.y);
    if (!piece || piece != cell.piece.get()) continue;
    if (isPlainLinePiece(piece)) {
      total += removeCandy(cell.x, cell.y, false);
    } else if (piece->power == Power::kBomb) {
      popBZ(cell.x, cell.y);
    } else if (piece->power == Power::kColumnStripe) {
      popS(cell.x, cell.y);
    } else if (piece->power == Power::kRowStripe) {
      popH(cell.x, cell.y);
    }
    // A colour bomb inside the line stays where it is.
  }
  if (--m_chainDepth == 0) m_spentBombs.clear();
  for (const RunCell& cell : run) m_inRun[cellIndex(cell.x, cell.y)] = false;

  int created = 0;
  if (h == 5 || v == 5) {
    LOG_DEBUG("getResult create POWER_CS");
    created = Power::kColourBomb;
    total += kColourBombBonus;
  } else if (h >= 3 && v >= 3) {
    LOG_DEBUG("getResult create POWER_BZ");
    created = Power::kBomb;
    total += kBombBonus;
  } else if (h == 4) {
    LOG_DEBUG("getResult create POWER_S");
    created = Power::kColumnStripe;
    total += kStripeBonus * combo;
  } else if (v == 4) {
    LOG_DEBUG("getResult create POWER_H");
    created = Power::kRowStripe;
    total += kStripeBonus * combo;
  } else if (h == 3 || v == 3) {
    total += kLineBonus * combo;
  }
  if (created) {
    addCandy(x, y, t, created);
    playSoundEffect("sounds/teshu_candy.wav");
  }
  if (total > 0) showScore(x, y, t, total);
  char sound[32];
  std::snprintf(sound, sizeof sound, "sounds/pop%d.wav", std::min(combo, 5));
  playSoundEffect(sound);
  return true;
}

int GameScene::removeCandy(int x, int y, bool showScorePopup) {
  Candy* candy = candyAt(x, y);
  if (!candy || candy->busy) return 0;
  const int idx = cellIndex(x, y);
  const int type = candy->type;
  const int power = candy->power;
  const int state = candy->state;
  int own = kPiecePoints;

  if (cellMask[idx] == CellMask::kIceTwoLayers) {
    if (mapIceLayer) mapIceLayer->setTileGID(IceTile::kOneLayerGid, x, posYToTileCoorY(y));
    cellMask[idx] = CellMask::kIceOneLayer;
    --leftJelly;
    own += kIceTwoLayersPoints;
  } else if (cellMask[idx] == CellMask::kIceOneLayer) {
    if (mapIceLayer) mapIceLayer->removeTileAt(x, posYToTileCoorY(y));
    cellMask[idx] = CellMask::kPlain;
    --leftJelly;
    own += kIceOneLayerPoints;
  }
  if (type == PieceType::kBlockerOneLayer || type == PieceType::kBlockerTwoLayers ||
      type == PieceType::kBlockerThreeLayers) {
    own += kObstaclePoints;
  }
  if (type == PieceType::kChocolate) {
    own += kObstaclePoints;
    chocolateHit = true;
  }
  if (power == Power::kTimeBomb) {
    LOG_DEBUG("removeCandy POWER_DL: %d, %d", x, y);
    ++dlToSpawn;
    own += kTimeBombPoints;
  } else if (PieceCodes::isLock(power)) {
    own += kLockPoints;
  }
  // A bonus piece adds time only while the clock still runs; after time is up it stays up.
  if (power == Power::kBonusTime && !awarding && !clockRanOut) lefttime += kBonusSeconds;

  // Neighbours' points: with showScore each neighbour has shown and added its own already.
  int neighbours = 0;
  if (m_propType == kPropNone && candy->isBasicType() && !PieceCodes::isLock(power)) {
    const int around[4][2] = {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}};
    for (const auto& cell : around) {
      Candy* next = candyAt(cell[0], cell[1]);
      if (!next || m_inRun[cellIndex(cell[0], cell[1])]) continue;
      if (next->type == PieceType::kBlockerOneLayer || next->type == PieceType::kChocolate ||
          next->type == PieceType::kOneHitBlocker || next->power == Power::kLockSecondKind ||
          next->power == Power::kBothLocks) {
        neighbours += removeCandy(cell[0], cell[1], showScorePopup);
        continue;
      }
      switch (next->type) {
        case PieceType::kBlockerTwoLayers:
        case PieceType::kBlockerThreeLayers:
        case PieceType::kBlockerFourLayers:
        case PieceType::kBlockerFiveLayers:
          next->setType(PieceCodes::blockerWithOneLayerLess(next->type), Power::kObstacle);
          break;
        case PieceType::kMysteryBox: {
          static constexpr int kBoxContents[] = {PieceType::kBlockerOneLayer, PieceType::kBlockerTwoLayers,
                                                 PieceType::kBlockerThreeLayers, PieceType::kChocolate,
                                                 PieceType::kOneHitBlocker};
          next->setType(kBoxContents[RandomSource::shared().nextIndex(5)], Power::kObstacle);
          break;
        }
        case PieceType::kDog:
          if (next->power == Power::kObstacle) {
            next->setType(PieceType::kDog, Power::kSleepingDog);
            next->state = kDogSleepTurns;
          }
          break;
        default: break;
      }
    }
  }
  if (candy->hintSlot >= 0 && candy->hintSlot < static_cast<int>(hintCandies.size())) {
    hintCandies[candy->hintSlot].reset();
    candy->hintSlot = -1;
  }
  if (showScorePopup) showScore(x, y, type, own);
  showParticle("share/particle/bzbase.plist", x, y, 0);

  if (type == PieceType::kBlockerTwoLayers || type == PieceType::kBlockerThreeLayers) {
    candy->setType(PieceCodes::blockerWithOneLayerLess(type), Power::kObstacle);
  } else if (power == Power::kLockFirstKind || power == Power::kLockSecondKind) {
    candy->setToNormal();
    candy->setType(type, Power::kPlain);
  } else if (power == Power::kBothLocks) {
    candy->setType(type, Power::kLockFirstKind);
  } else {
    board[idx] = nullptr;
    if (dogCandy.get() == candy) dogCandy.reset();  // the dog has left the board
    candy->remove();
    ++removedCount;
    if (levelItem && levelItem->getPassType() == LevelItem::kPassCollect) {
      const int targets = std::min(levelItem->getCollectTargetCount(), LevelItem::kMaxCollectTargets);
      for (int i = 0; i < targets; ++i) {
        if (collectCodeMatches(levelItem->getCollectCode(i), type, power, state)) --targetLeft[i];
      }
    }
  }
  updateTargetShow();
  return own + neighbours;
}

void GameScene::showScore(int x, int y, int type, int points) {
  const int colour = std::clamp(type, 1, std::max(1, colourCount));
  if (scoreLayer && isValidXY(x, y)) {
    if (auto* label = dynamic_cast<LabelAtlas*>(scoreLayer->getChildByTag(cellIndex(x, y)))) {
      char picture[32];
      std::snprintf(picture, sizeof picture, "share/score%d.png", colour);
      if (TextureCache::getInstance().find(picture)) label->setImage(picture);
      label->setString(std::to_string(points));
      label->setPosition(cellInLayer(scoreLayer, x, y));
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
  score += points;
  updateScore();
}

void GameScene::updateRationPower(int code) {
  if (!levelItem || levelItem->getPassType() != LevelItem::kPassCollect) return;
  const int targets = std::min(levelItem->getCollectTargetCount(), LevelItem::kMaxCollectTargets);
  bool counted = false;
  for (int i = 0; i < targets; ++i) {
    if (levelItem->getCollectCode(i) != code) continue;
    --targetLeft[i];
    counted = true;
  }
  if (counted) updateTargetShow();
}
