// GameScene, touch and swapping: a finger on a piece, a drag past 35 points becomes a swap, the swap's
// animation, its resolution (pair combinations, colour bomb with a colour, or the lines of both pieces)
// and the swap back; the first swap of a level spends its life.
#include <cmath>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "services/Analytics.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr float kDragThreshold = 35;
constexpr double kSwapSeconds = 0.2;
constexpr double kSwapBackPause = 0.1;

using PieceCodes::isStripe;

}  // namespace

void GameScene::onTouchesBegan(const std::vector<Touch*>& touches) {
  LOG_DEBUG("ccTouchesBegan hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d", hasShowIn, isFinish, poping,
            lefttime);
  if (touches.empty() || !hasShowIn || poping || isFinish || lefttime < 1 || !bottomLayer) return;
  const Vec2 at = touches[0]->getLocation();
  LOG_DEBUG("ccTouchesBegan pos: %f, %f", at.x, at.y);
  // The board's own space is the frame node's: cell (x, y) spans [x * 35, (x + 1) * 35).
  const Vec2 local = bottomLayer->convertToNodeSpace(at);
  const int x = static_cast<int>(local.x / kCellSize);
  const int y = static_cast<int>(local.y / kCellSize);
  LOG_DEBUG("processClick x: %d, y: %d", x, y);
  if (!isValidXY(x, y)) return;
  Candy* candy = candyAt(x, y);
  touchedCandy = candy;
  if (!candy) return;
  LOG_DEBUG("touchCandy: x: %d, y :%d, m_propType: %d", x, y, m_propType);
  // An armed hammer or fruit booster is used by this touch instead of starting a swap.
  if (m_propType != kPropNone && useArmedProp(candy)) touchedCandy.reset();
}

void GameScene::onTouchesMoved(const std::vector<Touch*>& touches) {
  LOG_DEBUG("ccTouchesMoved hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d", hasShowIn, isFinish, poping,
            lefttime);
  Candy* candy = touchedCandy.get();
  if (touches.empty() || !hasShowIn || !candy || candy->busy || poping || isFinish || lefttime <= 0) return;
  if (!isObjectValid(candy) || !candy->canMove()) return;
  const Vec2 d = touches[0]->getLocation() - touches[0]->getStartLocation();
  int tx = candy->getX();
  int ty = candy->getY();
  if (d.x > kDragThreshold) {
    LOG_DEBUG("move right");
    ++tx;
  } else if (d.x < -kDragThreshold) {
    LOG_DEBUG("move left");
    --tx;
  } else if (d.y > kDragThreshold) {
    LOG_DEBUG("move up");
    ++ty;
  } else if (d.y < -kDragThreshold) {
    LOG_DEBUG("move down");
    --ty;
  } else {
    return;
  }
  Candy* target = candyAt(tx, ty);
  if (target) swapCandy(candy, target, false);
}

void GameScene::onTouchesEnded(const std::vector<Touch*>&) { touchedCandy.reset(); }

void GameScene::onTouchesCancelled(const std::vector<Touch*>&) { touchedCandy.reset(); }

void GameScene::swapCandy(Candy* a, Candy* b, bool recover) {
  if (!isObjectValid(a) || !isObjectValid(b) || a == b || !a->canMove() || !b->canMove()) return;
  // A piece still moving (or animating) cannot be swapped: its cell is not settled yet.
  if (a->busy || b->busy) return;
  poping = true;
  cancelPromptCandys();
  a->busy = true;
  b->busy = true;
  const Vec2 cellA = a->boardPos;
  a->boardPos = b->boardPos;
  b->boardPos = cellA;
  board[a->getIdx()] = a;
  board[b->getIdx()] = b;
  LOG_DEBUG("swapCandy candy: x,y: %d,%d", a->getX(), a->getY());

  const Vec2 fromA = a->getPosition();
  const Vec2 fromB = b->getPosition();
  WeakPtr<Candy> weakA(a), weakB(b);
  if (!recover) {
    a->runAction(Sequence::create({MoveTo::create(kSwapSeconds, fromB), CallFunc::create([this, weakA, weakB] {
                                     Candy* pa = weakA.get();
                                     Candy* pb = weakB.get();
                                     if (pa && pb) onSwapEnd(pa, pb);
                                   })}));
  } else {
    a->runAction(Sequence::create({MoveTo::create(kSwapSeconds, fromB), DelayTime::create(kSwapBackPause),
                                   CallFunc::create([this, weakA, weakB] {
                                     Candy* pa = weakA.get();
                                     Candy* pb = weakB.get();
                                     if (pa && pb) onSwapRecoverEnd(pa, pb);
                                   })}));
    playSoundEffect("sounds/swap_error.wav");
  }
  b->runAction(MoveTo::create(kSwapSeconds, fromA));

  if (!levelStarted) {
    spendStartLife();
    levelStarted = true;
    Analytics::Mission::onBegin(Analytics::Mission::levelName(m_level));
    Analytics::Mission::onBegin(Analytics::Mission::missionName(m_level));
  }
  chocolateHit = false;
}

void GameScene::onSwapEnd(Candy* a, Candy* b) {
  LOG_DEBUG("onSwapEnd");
  m_turnCombo = 1;
  a->busy = false;
  b->busy = false;
  if (a->isSpecial() && b->isSpecial()) {
    popPair(a, b);
    return;
  }
  Candy* colourBomb = a->power == Power::kColourBomb ? a : (b->power == Power::kColourBomb ? b : nullptr);
  Candy* other = colourBomb == a ? b : a;
  if (colourBomb && other->isBasicType()) {
    LOG_DEBUG("onSwapEnd double POWER_CS");
    playSoundEffect("sounds/cs.wav");
    popCS(colourBomb->getX(), colourBomb->getY(), other->type);
    return;
  }
  const bool lineA = getResult(a, 1);
  const bool lineB = getResult(b, 1);
  if (lineA || lineB) {
    // The move is counted before the refill, so an end of turn reached at once sees it.
    removeStep();
    clearResult(1);
    return;
  }
  touchedCandy.reset();
  swapCandy(a, b, true);
}

void GameScene::onSwapRecoverEnd(Candy* a, Candy* b) {
  a->busy = false;
  b->busy = false;
  a->setPosition(xyToBoxPos(a->getX(), a->getY()));
  b->setPosition(xyToBoxPos(b->getX(), b->getY()));
  // Time that ran out while the swap went back ends the turn now, or the level would freeze at 00:00.
  if (clockRanOut) {
    onHintHide(nullptr);
    return;
  }
  // The board is as it was before the swap: the search finds its hint again and releases the lock.
  findSolutionRetry();
}

void GameScene::popPair(Candy* a, Candy* b) {
  LOG_DEBUG("onSwapEnd two candy power > 0");
  const int cx = a->getX();
  const int cy = a->getY();
  const int colourA = a->type;
  const int powerA = a->power;
  const int powerB = b->power;
  const int colourB = b->type;
  const int bx = b->getX();
  const int by = b->getY();
  removeCandy(cx, cy, true);
  removeCandy(bx, by, true);

  auto reach = [this](int x, int y) {
    const Candy* piece = candyAt(x, y);
    return isValidCandyXY(x, y) && piece && piece->canBePowerPop();
  };
  auto popIfReachable = [&](int x, int y) {
    if (reach(x, y)) popChain(cx, cy, x, y);
  };
  ++m_chainDepth;
  const bool bothBombs = powerA == Power::kBomb && powerB == Power::kBomb;
  const bool bothColour = powerA == Power::kColourBomb && powerB == Power::kColourBomb;
  const bool bothStripes = isStripe(powerA) && isStripe(powerB);
  const bool colourAndBomb = (powerA == Power::kColourBomb && powerB == Power::kBomb) ||
                             (powerA == Power::kBomb && powerB == Power::kColourBomb);
  const bool bombAndStripe =
      (powerA == Power::kBomb && isStripe(powerB)) || (isStripe(powerA) && powerB == Power::kBomb);
  bool refillNow = true;
  if (bothBombs) {
    updateRationPower(CollectCode::kBombAndBomb);
    for (int x = cx - 2; x <= cx + 2; ++x) {
      for (int y = cy - 2; y <= cy + 2; ++y) popIfReachable(x, y);
    }
    playSoundEffect("sounds/bz.wav");
    showParticle("share/particle/baozhuangbaozha2.plist", cx, cy, 0);
    if (!candyAt(cx, cy)) {
      addCandy(cx, cy, colourA, Power::kBomb);
      if (Candy* bomb = candyAt(cx, cy)) {
        bomb->state = 1;
        bomb->runAction(RepeatForever::create(Blink::create(1.0, 1)));
        pendingDoubleBombs.emplace_back(bomb);
        m_spentBombs.emplace_back(bomb);
      }
    }
  } else if (bothColour) {
    updateRationPower(CollectCode::kColourBombAndColourBomb);
    playSoundEffect("sounds/cs.wav");
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) popIfReachable(x, y);
    }
  } else if (bothStripes) {
    updateRationPower(CollectCode::kStripeAndStripe);
    playSoundEffect("sounds/tiao.wav");
    for (int x = 0; x < kBoardSize; ++x) popIfReachable(x, cy);
    showParticle("share/particle/hengbaozha.plist", cx, cy, colourA);
    for (int y = 0; y < kBoardSize; ++y) popIfReachable(cx, y);
    showParticle("share/particle/shubaozha.plist", cx, cy, colourA);
  } else if (colourAndBomb) {
    updateRationPower(CollectCode::kColourBombAndBomb);
    playSoundEffect("sounds/cs.wav");
    const int c1 = powerA == Power::kColourBomb ? colourA : colourB;
    const int c2 = PieceType::kFirstColour + RandomSource::shared().nextIndex(colourCount);
    const int bombX = powerA == Power::kBomb ? cx : bx;
    const int bombY = powerA == Power::kBomb ? cy : by;
    std::vector<int> cells;
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        const Candy* piece = candyAt(x, y);
        if (!piece || (piece->type != c1 && piece->type != c2)) continue;
        cells.push_back(cellIndex(x, y));
        if (effectLayer) {
          if (RefPtr<ParticleSystem> glow = makeParticle("share/particle/caiseguanghuan.plist")) {
            glow->setPosition(cellInLayer(effectLayer, bombX, bombY));
            glow->setAutoRemoveOnFinish(true);
            glow->runAction(MoveTo::create(0.5, cellInLayer(effectLayer, x, y)));
            effectLayer->addChild(glow.get());
          }
        }
      }
    }
    // The pops land with the glows; the refill waits for the last of them.
    ++m_pendingEffects;
    runAfter(0.5, [this, cells, cx, cy] {
      ++m_chainDepth;
      for (int idx : cells) {
        const int x = idx / kBoardSize, y = idx % kBoardSize;
        const Candy* piece = candyAt(x, y);
        if (piece && piece->canBePowerPop()) popChain(cx, cy, x, y);
      }
      if (--m_chainDepth == 0) m_spentBombs.clear();
      finishTimedEffect();
      clearResult(1);
    });
    refillNow = false;
  } else if (bombAndStripe) {
    updateRationPower(CollectCode::kBombAndStripe);
    playSoundEffect("sounds/tiao.wav");
    refillNow = false;
    if (effectLayer) {
      if (RefPtr<Candy> stripe = Candy::create(colourA, Power::kRowStripe)) {
        stripe->boardPos = Vec2(static_cast<float>(cx), static_cast<float>(cy));
        stripe->setPosition(cellInLayer(effectLayer, cx, cy));
        effectLayer->addChild(stripe.get());
        ++m_pendingEffects;
        stripe->runAction(Sequence::create({ScaleTo::create(0.2, 2.0f), CallFunc::create([this](Node* self) {
                                              onCandyHBiged(static_cast<Candy*>(self));
                                            })}));
      }
    }
  } else {
    // Colour bomb + stripe: every piece of the stripe's colour becomes a stripe and fires.
    updateRationPower(CollectCode::kColourBombAndStripe);
    const int colour = isStripe(powerA) ? colourA : colourB;
    bool column = true;
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = 0; y < kBoardSize; ++y) {
        Candy* piece = candyAt(x, y);
        if (!piece || piece->type != colour || piece->busy || !piece->canBePowerPop()) continue;
        piece->setToNormal();
        piece->setType(colour, column ? Power::kColumnStripe : Power::kRowStripe);
        if (column) {
          popS(x, y);
        } else {
          popH(x, y);
        }
        column = !column;
      }
    }
    playSoundEffect("sounds/tiao.wav");
  }
  if (--m_chainDepth == 0) m_spentBombs.clear();
  removeStep();
  if (refillNow) clearResult(1);
}
