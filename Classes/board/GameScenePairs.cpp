// GameScene, pairs of specials: two specials swapped together both leave the board and set off one
// combined effect, chosen from a table by their two powers — two bombs blast a 5 x 5 square and wait
// to blast again, two colour bombs clear the board, two stripes clear a row and a column, a colour
// bomb and a bomb strike two colours, a bomb and a stripe make the big cross, a colour bomb and a
// stripe turn a colour into stripes. Each pair counts towards its collect target.
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

using PieceCodes::isStripe;

constexpr double kGlowSeconds = 0.5;  // a colour bomb + bomb's glows fly this long to their cells
constexpr double kCrossGrowSeconds = 0.2;

bool bothBombs(int a, int b) { return a == Power::kBomb && b == Power::kBomb; }
bool bothColourBombs(int a, int b) { return a == Power::kColourBomb && b == Power::kColourBomb; }
bool bothStripes(int a, int b) { return isStripe(a) && isStripe(b); }
bool colourBombAndBomb(int a, int b) {
  return (a == Power::kColourBomb && b == Power::kBomb) || (a == Power::kBomb && b == Power::kColourBomb);
}
bool bombAndStripe(int a, int b) { return (a == Power::kBomb && isStripe(b)) || (isStripe(a) && b == Power::kBomb); }
bool anyOtherPair(int, int) { return true; }  // what is left: a colour bomb and a stripe

}  // namespace

void GameScene::popPair(Candy* a, Candy* b) {
  LOG_DEBUG("onSwapEnd two candy power > 0");
  const SwappedPair pair{a->getX(), a->getY(), a->type, a->power, b->getX(), b->getY(), b->type, b->power};
  removeCandy(pair.ax, pair.ay, true);
  removeCandy(pair.bx, pair.by, true);

  // First match wins: the order matters where a later rule would also match.
  struct PairRule {
    bool (*matches)(int powerA, int powerB);
    int collectCode;
    bool (GameScene::*effect)(const SwappedPair&);
  };
  static const PairRule kRules[] = {
      {bothBombs, CollectCode::kBombAndBomb, &GameScene::popBombAndBomb},
      {bothColourBombs, CollectCode::kColourBombAndColourBomb, &GameScene::popColourBombAndColourBomb},
      {bothStripes, CollectCode::kStripeAndStripe, &GameScene::popStripeAndStripe},
      {colourBombAndBomb, CollectCode::kColourBombAndBomb, &GameScene::popColourBombAndBomb},
      {bombAndStripe, CollectCode::kBombAndStripe, &GameScene::popBombAndStripe},
      {anyOtherPair, CollectCode::kColourBombAndStripe, &GameScene::popColourBombAndStripe},
  };
  ++m_chainDepth;
  bool refillNow = true;
  for (const PairRule& rule : kRules) {
    if (!rule.matches(pair.powerA, pair.powerB)) continue;
    updateRationPower(rule.collectCode);
    refillNow = (this->*rule.effect)(pair);
    break;
  }
  if (--m_chainDepth == 0) m_spentBombs.clear();
  removeStep();
  if (refillNow) clearResult(1);
}

void GameScene::popIfReachable(int originX, int originY, int x, int y) {
  const Candy* piece = candyAt(x, y);
  if (isValidCandyXY(x, y) && piece && piece->canBePowerPop()) popChain(originX, originY, x, y);
}

bool GameScene::popBombAndBomb(const SwappedPair& pair) {
  const int cx = pair.ax, cy = pair.ay;
  for (int x = cx - 2; x <= cx + 2; ++x) {
    for (int y = cy - 2; y <= cy + 2; ++y) popIfReachable(cx, cy, x, y);
  }
  playSoundEffect("sounds/bz.wav");
  showParticle("share/particle/baozhuangbaozha2.plist", cx, cy, 0);
  if (candyAt(cx, cy)) return true;
  // A bomb that waits in the middle for the second, larger blast when the board settles.
  addCandy(cx, cy, pair.colourA, Power::kBomb);
  if (Candy* bomb = candyAt(cx, cy)) {
    bomb->state = 1;
    bomb->runAction(RepeatForever::create(Blink::create(1.0, 1)));
    turn.pendingDoubleBombs.emplace_back(bomb);
    m_spentBombs.emplace_back(bomb);
  }
  return true;
}

bool GameScene::popColourBombAndColourBomb(const SwappedPair& pair) {
  playSoundEffect("sounds/cs.wav");
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) popIfReachable(pair.ax, pair.ay, x, y);
  }
  return true;
}

bool GameScene::popStripeAndStripe(const SwappedPair& pair) {
  const int cx = pair.ax, cy = pair.ay;
  playSoundEffect("sounds/tiao.wav");
  for (int x = 0; x < kBoardSize; ++x) popIfReachable(cx, cy, x, cy);
  showParticle("share/particle/hengbaozha.plist", cx, cy, pair.colourA);
  for (int y = 0; y < kBoardSize; ++y) popIfReachable(cx, cy, cx, y);
  showParticle("share/particle/shubaozha.plist", cx, cy, pair.colourA);
  return true;
}

bool GameScene::popColourBombAndBomb(const SwappedPair& pair) {
  const int cx = pair.ax, cy = pair.ay;
  playSoundEffect("sounds/cs.wav");
  // The colour bomb's colour and one drawn at random are struck.
  const int c1 = pair.powerA == Power::kColourBomb ? pair.colourA : pair.colourB;
  const int c2 = PieceType::kFirstColour + RandomSource::shared().nextIndex(cells.colourCount);
  const int bombX = pair.powerA == Power::kBomb ? cx : pair.bx;
  const int bombY = pair.powerA == Power::kBomb ? cy : pair.by;
  std::vector<int> struck;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* piece = candyAt(x, y);
      if (!piece || (piece->type != c1 && piece->type != c2)) continue;
      struck.push_back(cellIndex(x, y));
      sendGlow(bombX, bombY, x, y);
    }
  }
  // The pops land with the glows; the refill waits for the last of them.
  ++m_pendingEffects;
  runAfter(kGlowSeconds, [this, struck, cx, cy] {
    ++m_chainDepth;
    for (int idx : struck) {
      const int x = idx / kBoardSize, y = idx % kBoardSize;
      const Candy* piece = candyAt(x, y);
      if (piece && piece->canBePowerPop()) popChain(cx, cy, x, y);
    }
    if (--m_chainDepth == 0) m_spentBombs.clear();
    finishTimedEffect();
    clearResult(1);
  });
  return false;
}

void GameScene::sendGlow(int fromX, int fromY, int toX, int toY) {
  if (!display.effectLayer) return;
  RefPtr<ParticleSystem> glow = makeParticle("share/particle/caiseguanghuan.plist");
  if (!glow) return;
  glow->setPosition(cellInLayer(display.effectLayer, fromX, fromY));
  glow->setAutoRemoveOnFinish(true);
  glow->runAction(MoveTo::create(kGlowSeconds, cellInLayer(display.effectLayer, toX, toY)));
  display.effectLayer->addChild(glow.get());
}

bool GameScene::popBombAndStripe(const SwappedPair& pair) {
  const int cx = pair.ax, cy = pair.ay;
  playSoundEffect("sounds/tiao.wav");
  if (!display.effectLayer) return false;
  // A row stripe grows over the cell; its end sets off the big cross (onCandyHBiged), which refills.
  RefPtr<Candy> stripe = Candy::create(pair.colourA, Power::kRowStripe);
  if (!stripe) return false;
  stripe->boardPos = Vec2(static_cast<float>(cx), static_cast<float>(cy));
  stripe->setPosition(cellInLayer(display.effectLayer, cx, cy));
  display.effectLayer->addChild(stripe.get());
  ++m_pendingEffects;
  stripe->runAction(Sequence::create({ScaleTo::create(kCrossGrowSeconds, 2.0f), CallFunc::create([this](Node* self) {
                                        onCandyHBiged(static_cast<Candy*>(self));
                                      })}));
  return false;
}

bool GameScene::popColourBombAndStripe(const SwappedPair& pair) {
  // Every piece of the stripe's colour becomes a stripe, column and row by turns, and fires.
  const int colour = isStripe(pair.powerA) ? pair.colourA : pair.colourB;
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
  return true;
}
