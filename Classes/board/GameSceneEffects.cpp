// GameScene, special effects: row and column stripes, bombs and their waiting second blast, colour bombs
// with their delayed strikes at cells and their finish, the big cross, and the chain rule by which a
// struck special goes off. A special is taken off the board before it strikes, so it fires once.
#include <cstdio>
#include <map>
#include <string>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr int kTagFall = 102;
constexpr int kTagPortal = 103;
constexpr int kTagSlide = 104;
constexpr double kStrikeDelay = 0.3;
constexpr double kColourBombFinish = 0.4;
constexpr double kCrossGrow = 0.2;
constexpr double kCrossPause = 0.3;

const Color4F kTints[6] = {{1, 1, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}, {1, 127 / 255.0f, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

int packCell(int ox, int oy, int x, int y) { return ox * 1000000 + oy * 10000 + x * 100 + y; }

// Counts one chain of effects; when the outermost ends, the bombs it made may be struck again.
class ChainScope {
 public:
  ChainScope(int& depth, std::vector<WeakPtr<Candy>>& spent) : m_depth(depth), m_spent(spent) { ++m_depth; }
  ~ChainScope() {
    if (--m_depth == 0) m_spent.clear();
  }
  ChainScope(const ChainScope&) = delete;
  ChainScope& operator=(const ChainScope&) = delete;

 private:
  int& m_depth;
  std::vector<WeakPtr<Candy>>& m_spent;
};

}  // namespace

RefPtr<ParticleSystem> GameScene::makeParticle(const std::string& file) {
  // A cascade sets off dozens of bursts: the description is parsed once per file, not per burst.
  static std::map<std::string, RefPtr<ParticleSystem>> prototypes;
  auto found = prototypes.find(file);
  if (found == prototypes.end()) found = prototypes.emplace(file, ParticleSystem::create(file)).first;
  const ParticleSystem* prototype = found->second.get();
  if (!prototype) return nullptr;
  RefPtr<ParticleSystem> particle = ParticleSystem::createWithConfig(prototype->getConfig(), prototype->getTexture());
  if (particle) particle->setPositionType(prototype->getPositionType());
  return particle;
}

Vec2 GameScene::cellInLayer(const Node* layer, int x, int y) const {
  if (!layer || !display.bottomLayer) return xyToBoxPos(x, y);
  return layer->convertToNodeSpace(display.bottomLayer->convertToWorldSpace(xyToBoxPos(x, y)));
}

void GameScene::showParticle(const std::string& file, int x, int y, int colour) {
  if (!display.effectLayer) return;
  RefPtr<ParticleSystem> particle = makeParticle(file);
  if (!particle) return;
  if (PieceCodes::isColour(colour)) {
    particle->setStartColor(kTints[colour - 1]);
    particle->setEndColor(kTints[colour - 1]);
  }
  particle->setAutoRemoveOnFinish(true);
  particle->setPosition(cellInLayer(display.effectLayer, x, y));
  display.effectLayer->addChild(particle.get());
}

void GameScene::runCallAfter(double seconds, RefPtr<CallFunc> call) {
  runAction(Sequence::create({DelayTime::create(seconds), std::move(call)}));
}

void GameScene::finishTimedEffect() {
  if (m_pendingEffects > 0) --m_pendingEffects;
}

bool GameScene::takeOffForEffect(int x, int y, bool showScore) {
  Candy* candy = candyAt(x, y);
  if (!candy) return false;
  if (candy->busy) {
    // A moving special stops where it is and leaves the cascade; it fires from its cell.
    candy->stopActionByTag(kTagFall);
    candy->stopActionByTag(kTagPortal);
    candy->stopActionByTag(kTagSlide);
    candy->busy = false;
    dropMoving(candy);
  }
  removeCandy(x, y, showScore);
  if (cells.board[cellIndex(x, y)] == candy) {
    // Whatever the removal left, the special must not stay to fire a second time.
    cells.board[cellIndex(x, y)] = nullptr;
    candy->remove();
  }
  return true;
}

void GameScene::popArea(int originX, int originY, int half) {
  for (int x = originX - half; x <= originX + half; ++x) {
    for (int y = originY - half; y <= originY + half; ++y) {
      const Candy* piece = candyAt(x, y);
      if (isValidCandyXY(x, y) && piece && piece->canBePowerPop()) popChain(originX, originY, x, y);
    }
  }
}

void GameScene::popChain(int originX, int originY, int x, int y) {
  Candy* candy = candyAt(x, y);
  if (!candy) return;
  if ((x == originX && y == originY) || candy->canRemove()) {
    removeCandy(x, y, true);
    return;
  }
  // A waiting bomb made in this chain has fired already; it blasts again when the board settles.
  for (const WeakPtr<Candy>& spent : m_spentBombs) {
    if (spent.get() == candy) return;
  }
  switch (candy->power) {
    case Power::kRowStripe: popH(x, y); break;
    case Power::kColumnStripe: popS(x, y); break;
    case Power::kBomb: popBZ(x, y); break;
    case Power::kColourBomb: popCS(x, y, PieceType::kFirstColour + RandomSource::shared().nextIndex(cells.colourCount)); break;
    default: break;  // a bonus piece and the like stay
  }
}

void GameScene::popH(int x, int y) {
  Candy* candy = candyAt(x, y);
  if (!candy) return;
  ChainScope chain(m_chainDepth, m_spentBombs);
  const int colour = candy->type;
  LOG_DEBUG("popH x: %d, y: %d, type: %d", x, y, colour);
  showParticle("share/particle/hengbaozha.plist", x, y, colour);
  takeOffForEffect(x, y);
  for (int cx = 0; cx < kBoardSize; ++cx) {
    const Candy* piece = candyAt(cx, y);
    if (isValidCandyXY(cx, y) && piece && piece->canBePowerPop()) popChain(x, y, cx, y);
  }
  playSoundEffect("sounds/tiao.wav");
}

void GameScene::popS(int x, int y) {
  Candy* candy = candyAt(x, y);
  if (!candy) return;
  ChainScope chain(m_chainDepth, m_spentBombs);
  const int colour = candy->type;
  LOG_DEBUG("popS x: %d, y: %d, type: %d", x, y, colour);
  showParticle("share/particle/shubaozha.plist", x, y, colour);
  takeOffForEffect(x, y);
  for (int cy = 0; cy < kBoardSize; ++cy) {
    const Candy* piece = candyAt(x, cy);
    if (isValidCandyXY(x, cy) && piece && piece->canBePowerPop()) popChain(x, y, x, cy);
  }
  playSoundEffect("sounds/tiao.wav");
}

void GameScene::popBZ(int x, int y) {
  Candy* candy = candyAt(x, y);
  if (!candy) return;
  ChainScope chain(m_chainDepth, m_spentBombs);
  const int colour = candy->type;
  LOG_DEBUG("popBZ x: %d, y: %d, type: %d", x, y, colour);
  showParticle("share/particle/baozhuangbaozha1.plist", x, y, colour);
  takeOffForEffect(x, y);
  popArea(x, y, 1);
  // The waiting bomb goes only into a cell the blast left empty: never over another piece.
  if (!candyAt(x, y)) {
    addCandy(x, y, colour, Power::kBomb);
    if (Candy* bomb = candyAt(x, y)) {
      bomb->state = 1;
      bomb->runAction(RepeatForever::create(Blink::create(1.0, 1)));
      turn.pendingBombs.emplace_back(bomb);
      m_spentBombs.emplace_back(bomb);
    }
  }
  playSoundEffect("sounds/bz.wav");
}

void GameScene::popCS(int x, int y, int colour) {
  LOG_DEBUG("popCS x: %d, y: %d, otherType: %d", x, y, colour);
  if (!candyAt(x, y)) return;
  ChainScope chain(m_chainDepth, m_spentBombs);
  const Vec2 from = cellInLayer(display.effectLayer, x, y);
  // The strikes and the finish come on timers: the board does not settle before the finish.
  ++m_pendingEffects;
  takeOffForEffect(x, y, false);  // the colour bomb's own removal shows no score
  for (int tx = 0; tx < kBoardSize; ++tx) {
    for (int ty = 0; ty < kBoardSize; ++ty) {
      const Candy* piece = candyAt(tx, ty);
      if (!piece || piece->type != colour || !piece->canBePowerPop()) continue;
      sendStrikeGlow(from, tx, ty, colour);
      LOG_DEBUG("popCS thisX: %d, %d, %d, %d", x, y, tx, ty);
      const int packed = packCell(x, y, tx, ty);
      runAfter(kStrikeDelay, [this, packed] { delayPopChain(nullptr, packed); });
    }
  }
  playSoundEffect("sounds/cs.wav");
  runAfter(kColourBombFinish, [this] { delayPopCSFinish(); });
}

void GameScene::sendStrikeGlow(Vec2 from, int toX, int toY, int colour) {
  if (!display.effectLayer) return;
  RefPtr<ParticleSystem> glow = makeParticle("share/particle/caiseguanghuan.plist");
  if (!glow) return;
  glow->setDuration(0.5f);
  glow->setTotalParticles(20);
  glow->setStartSize(10);
  glow->setStartSizeVar(0);
  glow->setEndSize(10);
  glow->setEndSizeVar(0);
  glow->setPosVar(Vec2(3, 3));
  if (PieceCodes::isColour(colour)) {
    glow->setStartColor(kTints[colour - 1]);
    glow->setEndColor(kTints[colour - 1]);
  }
  glow->setAutoRemoveOnFinish(true);
  glow->setPosition(from);
  glow->runAction(MoveTo::create(kStrikeDelay, cellInLayer(display.effectLayer, toX, toY)));
  display.effectLayer->addChild(glow.get());
}

void GameScene::delayPopChain(Node*, int packedCell) {
  const int ox = packedCell / 1000000;
  const int oy = packedCell / 10000 % 100;
  const int x = packedCell / 100 % 100;
  const int y = packedCell % 100;
  LOG_DEBUG("delayPopChain thisX: %d, %d, %d, %d", ox, oy, x, y);
  // The strike aims at the cell: whatever piece stands there now is struck, if effects reach it.
  const Candy* piece = candyAt(x, y);
  if (!piece || !piece->canBePowerPop()) return;
  ChainScope chain(m_chainDepth, m_spentBombs);
  popChain(ox, oy, x, y);
}

void GameScene::delayPopCSFinish() {
  finishTimedEffect();
  // A colour bomb set off by the end bonus is no move of the player's: the moves left stay bonus strikes.
  if (!outcome.awarding) removeStep();
  clearResult(1);
}

void GameScene::onCandyHBiged(Candy* stripe) {
  const int cx = stripe->getX();
  const int cy = stripe->getY();
  showParticle("share/particle/hengbaozha2.plist", cx, cy, stripe->type);
  {
    ChainScope chain(m_chainDepth, m_spentBombs);
    for (int x = 0; x < kBoardSize; ++x) {
      for (int y = cy - 1; y <= cy + 1; ++y) {
        const Candy* piece = candyAt(x, y);
        if (isValidCandyXY(x, y) && piece && piece->canBePowerPop()) popChain(cx, cy, x, y);
      }
    }
  }
  // The effect sprite is held by the timer until its next step.
  RefPtr<Candy> held(stripe);
  runAfter(kCrossPause, [this, held] { onCandyHPoped(held.get()); });
}

void GameScene::onCandyHPoped(Candy* stripe) {
  const int cx = stripe->getX();
  const int cy = stripe->getY();
  RefPtr<Candy> column = Candy::create(stripe->type, Power::kColumnStripe);
  stripe->removeFromParent();
  if (!column || !display.effectLayer) {
    finishTimedEffect();
    clearResult(1);
    return;
  }
  column->boardPos = Vec2(static_cast<float>(cx), static_cast<float>(cy));
  column->setPosition(cellInLayer(display.effectLayer, cx, cy));
  display.effectLayer->addChild(column.get());
  column->runAction(Sequence::create(
      {ScaleTo::create(kCrossGrow, 2.0f), CallFunc::create([this](Node* self) { onCandySBiged(static_cast<Candy*>(self)); })}));
}

void GameScene::onCandySBiged(Candy* stripe) {
  const int cx = stripe->getX();
  const int cy = stripe->getY();
  showParticle("share/particle/shubaozha2.plist", cx, cy, stripe->type);
  {
    ChainScope chain(m_chainDepth, m_spentBombs);
    for (int y = 0; y < kBoardSize; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        const Candy* piece = candyAt(x, y);
        if (isValidCandyXY(x, y) && piece && piece->canBePowerPop()) popChain(cx, cy, x, y);
      }
    }
  }
  RefPtr<Candy> held(stripe);
  runAfter(kCrossPause, [this, held] { onCandySPoped(held.get()); });
}

void GameScene::onCandySPoped(Candy* stripe) {
  stripe->removeFromParent();
  finishTimedEffect();
  clearResult(1);
}
