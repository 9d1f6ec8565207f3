// GameScene, touch and swapping: a finger on a piece, a drag past 35 points becomes a swap, the swap's
// animation, its resolution (a pair of specials — GameScenePairs.cpp —, a colour bomb with a colour, or
// the lines of both pieces) and the swap back; the first swap of a level spends its life.
#include <cmath>

#include "board/GameScene.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "services/Analytics.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr float kDragThreshold = 35;
constexpr double kSwapSeconds = 0.2;
constexpr double kSwapBackPause = 0.1;


}  // namespace

void GameScene::onTouchesBegan(const std::vector<Touch*>& touches) {
  LOG_DEBUG("ccTouchesBegan hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d", turn.hasShowIn,
            outcome.isFinish, turn.poping, goals.lefttime);
  if (touches.empty() || !turn.hasShowIn || turn.poping || outcome.isFinish || goals.lefttime < 1 ||
      !display.bottomLayer)
    return;
  const Vec2 at = touches[0]->getLocation();
  LOG_DEBUG("ccTouchesBegan pos: %f, %f", at.x, at.y);
  // The board's own space is the frame node's: cell (x, y) spans [x * 35, (x + 1) * 35).
  const Vec2 local = display.bottomLayer->convertToNodeSpace(at);
  const int x = static_cast<int>(local.x / kCellSize);
  const int y = static_cast<int>(local.y / kCellSize);
  LOG_DEBUG("processClick x: %d, y: %d", x, y);
  if (!isValidXY(x, y)) return;
  Candy* candy = candyAt(x, y);
  turn.touchedCandy = candy;
  if (!candy) return;
  LOG_DEBUG("touchCandy: x: %d, y :%d, m_propType: %d", x, y, boosters.m_propType);
  // An armed hammer or fruit booster is used by this touch instead of starting a swap.
  if (boosters.m_propType != kPropNone && useArmedProp(candy)) turn.touchedCandy.reset();
}

void GameScene::onTouchesMoved(const std::vector<Touch*>& touches) {
  LOG_DEBUG("ccTouchesMoved hasShowIn: %d, isFinish: %d, poping: %d, lefttime: %d", turn.hasShowIn,
            outcome.isFinish, turn.poping, goals.lefttime);
  Candy* candy = turn.touchedCandy.get();
  if (touches.empty() || !turn.hasShowIn || !candy || candy->busy || turn.poping || outcome.isFinish ||
      goals.lefttime <= 0)
    return;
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

void GameScene::onTouchesEnded(const std::vector<Touch*>&) { turn.touchedCandy.reset(); }

void GameScene::onTouchesCancelled(const std::vector<Touch*>&) { turn.touchedCandy.reset(); }

void GameScene::swapCandy(Candy* a, Candy* b, bool recover) {
  if (!isObjectValid(a) || !isObjectValid(b) || a == b || !a->canMove() || !b->canMove()) return;
  // A piece still moving (or animating) cannot be swapped: its cell is not settled yet.
  if (a->busy || b->busy) return;
  turn.poping = true;
  cancelPromptCandys();
  a->busy = true;
  b->busy = true;
  const Vec2 cellA = a->boardPos;
  a->boardPos = b->boardPos;
  b->boardPos = cellA;
  cells.board[a->getIdx()] = a;
  cells.board[b->getIdx()] = b;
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

  if (!turn.levelStarted) {
    spendStartLife();
    turn.levelStarted = true;
    Analytics::Mission::onBegin(Analytics::Mission::levelName(m_level));
    Analytics::Mission::onBegin(Analytics::Mission::missionName(m_level));
  }
  turn.chocolateHit = false;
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
  turn.touchedCandy.reset();
  swapCandy(a, b, true);
}

void GameScene::onSwapRecoverEnd(Candy* a, Candy* b) {
  a->busy = false;
  b->busy = false;
  a->setPosition(xyToBoxPos(a->getX(), a->getY()));
  b->setPosition(xyToBoxPos(b->getX(), b->getY()));
  // Time that ran out while the swap went back ends the turn now, or the level would freeze at 00:00.
  if (outcome.clockRanOut) {
    onHintHide(nullptr);
    return;
  }
  // The board is as it was before the swap: the search finds its hint again and releases the lock.
  findSolutionRetry();
}
