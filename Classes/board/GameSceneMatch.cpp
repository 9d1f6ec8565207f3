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
constexpr uint32_t kSingleIceTile = 4;
constexpr double kScorePopupSeconds = 1.5;

bool isLock(int power) { return power >= 101 && power <= 103; }

// A piece a line removes directly rather than setting it off.
bool isPlainLinePiece(const Candy* candy) {
  const int p = candy->power;
  return candy->isBasicType() && (p == 0 || p == -1 || p == Candy::POWER_DL || isLock(p));
}

// Whether a collect target's code counts this piece.
bool collectCodeMatches(int code, int type, int power, int state) {
  if (code >= 1 && code <= 6) return type == code;
  if (code == 7) return power == Candy::POWER_S || power == Candy::POWER_H;
  if (code == 8) return power == Candy::POWER_CS;
  if (code == 9) return power == Candy::POWER_BZ && state == 0;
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
    } else if (piece->power == Candy::POWER_BZ) {
      popBZ(cell.x, cell.y);
    } else if (piece->power == Candy::POWER_S) {
      popS(cell.x, cell.y);
    } else if (piece->power == Candy::POWER_H) {
      popH(cell.x, cell.y);
    }
    // A colour bomb inside the line stays where it is.
  }
  if (--m_chainDepth == 0) m_spentBombs.clear();
  for (const RunCell& cell : run) m_inRun[cellIndex(cell.x, cell.y)] = false;

  int created = 0;
  if (h == 5 || v == 5) {
    LOG_DEBUG("getResult create POWER_CS");
    created = Candy::POWER_CS;
    total += kColourBombBonus;
  } else if (h >= 3 && v >= 3) {
    LOG_DEBUG("getResult create POWER_BZ");
    created = Candy::POWER_BZ;
    total += kBombBonus;
  } else if (h == 4) {
    LOG_DEBUG("getResult create POWER_S");
    created = Candy::POWER_S;
    total += kStripeBonus * combo;
  } else if (v == 4) {
    LOG_DEBUG("getResult create POWER_H");
    created = Candy::POWER_H;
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

  if (cellMask[idx] == 3) {
    if (mapIceLayer) mapIceLayer->setTileGID(kSingleIceTile, x, posYToTileCoorY(y));
    cellMask[idx] = 2;
    --leftJelly;
    own += kIceTwoLayersPoints;
  } else if (cellMask[idx] == 2) {
    if (mapIceLayer) mapIceLayer->removeTileAt(x, posYToTileCoorY(y));
    cellMask[idx] = 1;
    --leftJelly;
    own += kIceOneLayerPoints;
  }
  if (type == 100 || type == 101 || type == 102) own += kObstaclePoints;
  if (type == 106) {
    own += kObstaclePoints;
    chocolateHit = true;
  }
  if (power == Candy::POWER_DL) {
    LOG_DEBUG("removeCandy POWER_DL: %d, %d", x, y);
    ++dlToSpawn;
    own += kTimeBombPoints;
  } else if (isLock(power)) {
    own += kLockPoints;
  }
  // A bonus piece adds time only while the clock still runs; after time is up it stays up.
  if (power == -1 && !awarding && !clockRanOut) lefttime += kBonusSeconds;

  // Neighbours' points: with showScore each neighbour has shown and added its own already.
  int neighbours = 0;
  if (m_propType == 0 && candy->isBasicType() && !isLock(power)) {
    const int around[4][2] = {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}};
    for (const auto& cell : around) {
      Candy* next = candyAt(cell[0], cell[1]);
      if (!next || m_inRun[cellIndex(cell[0], cell[1])]) continue;
      if (next->type == 100 || next->type == 106 || next->type == 99 || next->power == 102 || next->power == 103) {
        neighbours += removeCandy(cell[0], cell[1], showScorePopup);
        continue;
      }
      switch (next->type) {
        case 101: next->setType(100, -2); break;
        case 102: next->setType(101, -2); break;
        case 103: next->setType(102, -2); break;
        case 104: next->setType(103, -2); break;
        case 105: {
          static constexpr int kBoxContents[] = {100, 101, 102, 106, 99};
          next->setType(kBoxContents[RandomSource::shared().nextIndex(5)], -2);
          break;
        }
        case 109:
          if (next->power == -2) {
            next->setType(109, 20);
            next->state = 3;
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

  if (type == 101) {
    candy->setType(100, -2);
  } else if (type == 102) {
    candy->setType(101, -2);
  } else if (power == 101 || power == 102) {
    candy->setToNormal();
    candy->setType(type, 0);
  } else if (power == 103) {
    candy->setType(type, 101);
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
