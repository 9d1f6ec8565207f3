// GameScene, end of turn and obstacle turns: once a move has settled, the tutorial steps on, the end
// bonus and the finish test decide whether the level goes on, and then the obstacles take their turn:
// time bombs count down, chocolate spreads, a machine turns a neighbour into a blocker and the dog eats
// a piece. Last, the hint and dead-board search closes the turn.
//
// The move lock `poping` taken by the move stays held from here until that search succeeds; only the
// paths that run no search release it themselves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr int kTagHint = 101;
constexpr int kTimeBombPulseFrom = 3;       // a count of 3 or less pulses
constexpr double kPulseHalfSeconds = 0.5;
constexpr double kBombGrowSeconds = 1.0;
constexpr double kMachineFadeSeconds = 0.3;
constexpr double kDogMoveSeconds = 0.5;
constexpr double kObstacleWaitSeconds = 1.0;  // the search waits for a machine's change or the dog's move
// What a machine makes of its neighbour, each as likely.
constexpr int kMachineBlockers[] = {PieceType::kBlockerOneLayer, PieceType::kBlockerTwoLayers,
                                    PieceType::kBlockerThreeLayers, PieceType::kChocolate,
                                    PieceType::kOneHitBlocker};

bool isPortalRole(int role) { return role == GameScene::kRolePortalIn || role == GameScene::kRolePortalOut; }

}  // namespace

void GameScene::onHintHide(Node* node) {
  LOG_DEBUG("GameScene::onHintHide");
  if (node) node->removeFromParent();
  turn.touchedCandy.reset();
  turn.dropSoundCombo = 0;
  if (!turnTookAMove()) {
    // A move that took no count (a time level's later moves) gives the obstacles no turn, but it
    // changed the board: the search still runs, or a board left without a move would stay so.
    if (turn.poping && !outcome.finished && !outcome.isFinish) {
      dropArmedProp();
      runTurnSearch();
      return;
    }
    endTurnWithoutSearch();
    return;
  }
  turn.lastStep = goals.leftStep;
  advanceGuide();
  if (levelEndsThisTurn()) {
    endTurnWithoutSearch();
    return;
  }
  if (boosters.m_propType != kPropNone) {
    // A booster turn (the hammer, or a swap made with the fruit booster armed): the obstacles skip
    // it, but the board changed, so the search still runs.
    dropArmedProp();
    runTurnSearch();
    return;
  }
  runObstacleTurns();
}

bool GameScene::turnTookAMove() const {
  const bool timeUp =
      goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassTime && goals.lefttime <= 0;
  return outcome.isFinish || goals.leftStep != turn.lastStep || boosters.m_propType == kPropHammer || timeUp;
}

bool GameScene::levelEndsThisTurn() {
  // The end bonus decides first: a bonus step started keeps the end sequence going.
  if (awardTime()) {
    outcome.isFinish = true;
    return true;
  }
  return judgeFinish() || outcome.finished || outcome.isFinish;
}

void GameScene::endTurnWithoutSearch() {
  turn.poping = false;
  dropArmedProp();
}

void GameScene::runObstacleTurns() {
  if (countDownTimeBombs()) {
    endTurnWithoutSearch();
    return;
  }
  if (!turn.chocolateHit) addQKL();
  const bool machineActed = checkMachine();
  const bool dogAwake = checkBear();
  dropArmedProp();
  if (machineActed || dogAwake) {
    runAfter(kObstacleWaitSeconds, [this] { runTurnSearch(); });
  } else {
    runTurnSearch();
  }
}

void GameScene::runTurnSearch() {
  // A level decided meanwhile runs no search.
  if (outcome.finished || outcome.isFinish) {
    turn.poping = false;
    return;
  }
  // Entered with the lock held: a move found releases it (and ends a turn whose time ran out meanwhile);
  // none found keeps it through the banner, the shuffle and the next search.
  findSolutionRetry();
}

bool GameScene::countDownTimeBombs() {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      Candy* bomb = cells.board[cellIndex(x, y)];
      if (!bomb || bomb->power != Power::kTimeBomb) continue;
      // A time bomb without a count (a negative one) never goes off.
      if (bomb->countDown < 0) continue;
      if (bomb->countDown <= kTimeBombPulseFrom && !bomb->getActionByTag(kTagTimeBombPulse)) {
        RefPtr<Action> pulse = RepeatForever::create(Sequence::create(
            {ScaleTo::create(kPulseHalfSeconds, 0.8f), ScaleTo::create(kPulseHalfSeconds, 1.1f)}));
        pulse->setTag(kTagTimeBombPulse);
        bomb->runAction(pulse.get());
      }
      if (bomb->countDown > 0) bomb->setCountDown(bomb->countDown - 1);
      if (bomb->countDown > 0) continue;
      bomb->stopActionByTag(kTagTimeBombPulse);
      bomb->runAction(ScaleTo::create(kBombGrowSeconds, 2.0f));
      playSoundEffect("sounds/bomb.mp3");
      failLevelAtOnce();
      return true;
    }
  }
  return false;
}

void GameScene::getAroundCandies(const Candy* candy, std::vector<Candy*>& around) const {
  if (!candy) return;
  const int x = candy->getX();
  const int y = candy->getY();
  const int cells[4][2] = {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}};
  for (const auto& cell : cells) {
    if (Candy* next = candyAt(cell[0], cell[1])) around.push_back(next);
  }
}

Candy* GameScene::eligibleNeighbour(const Candy* candy) const {
  std::vector<Candy*> around;
  getAroundCandies(candy, around);
  for (Candy* next : around) {
    if (!next->isPlainColour() || next->busy) continue;
    if (isPortalRole(cells.cellRole[next->getIdx()])) continue;
    return next;
  }
  return nullptr;
}

void GameScene::addQKL() {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* source = cells.board[cellIndex(x, y)];
      if (!source || (source->type != PieceType::kChocolate && source->type != PieceType::kChocolateMachine)) {
        continue;
      }
      if (Candy* next = eligibleNeighbour(source)) {
        next->setType(PieceType::kChocolate, Power::kObstacle);
        return;
      }
    }
  }
}

bool GameScene::checkMachine() {
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* machine = cells.board[cellIndex(x, y)];
      if (!machine || machine->type != PieceType::kMachine) continue;
      Candy* target = eligibleNeighbour(machine);
      if (!target) continue;
      turn.poping = true;
      turn.machineTarget = target;
      target->busy = true;  // nothing else takes it while it changes
      // The change runs on the piece itself, so it ends with the piece if the piece goes first.
      target->runAction(Sequence::create({FadeOut::create(kMachineFadeSeconds),
                                          CallFunc::create([this](Node* self) {
                                            onCheckMachineChangeType(static_cast<Candy*>(self));
                                          }),
                                          FadeIn::create(kMachineFadeSeconds)}));
      return true;
    }
  }
  return false;
}

void GameScene::onCheckMachineChangeType(Candy* candy) {
  // The lock belongs to the end of turn, which holds it until its search: it is not released here.
  turn.machineTarget.reset();
  if (!candy || !isObjectValid(candy)) return;
  const int pick = RandomSource::shared().nextIndex(static_cast<int>(std::size(kMachineBlockers)));
  candy->setType(kMachineBlockers[pick], Power::kObstacle);
  candy->busy = false;
}

bool GameScene::checkBear() {
  if (!isObjectValid(cells.dogCandy)) return false;
  Candy* dog = cells.dogCandy.get();
  if (dog->power == Power::kSleepingDog) {
    --dog->state;
    if (dog->state < 1) dog->setType(PieceType::kDog, Power::kObstacle);
    return false;
  }
  if (dog->power != Power::kObstacle) return false;

  std::vector<int> candidates;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* piece = cells.board[cellIndex(x, y)];
      if (!piece || !piece->isPlainColour()) continue;
      // A piece on its way somewhere, or the one a machine is changing, is not the dog's.
      if (piece->busy || piece == turn.machineTarget.get()) continue;
      candidates.push_back(cellIndex(x, y));
    }
  }
  if (candidates.empty()) return true;
  const int n = static_cast<int>(candidates.size());
  const int pick = std::min(n - 1, static_cast<int>(std::floor(RandomSource::shared().nextDouble() * n)));
  const int meal = candidates[pick];
  const int mx = meal / kBoardSize;
  const int my = meal % kBoardSize;
  takeAwayCandy(mx, my);
  cells.board[dog->getIdx()] = nullptr;
  dog->boardPos = Vec2(static_cast<float>(mx), static_cast<float>(my));
  cells.board[meal] = dog;
  dog->runAction(Sequence::create({MoveTo::create(kDogMoveSeconds, xyToBoxPos(mx, my)),
                                   CallFunc::create([this](Node* self) { onBearMoved(self); })}));
  return true;
}

void GameScene::onBearMoved(Node* node) {
  // The lock belongs to the end of turn, which holds it until its search: it is not released here.
  auto* dog = dynamic_cast<Candy*>(node);
  if (dog && isObjectValid(dog)) dog->setPosition(xyToBoxPos(dog->getX(), dog->getY()));
}

void GameScene::takeAwayCandy(int x, int y) {
  Candy* candy = candyAt(x, y);
  if (!candy) return;
  turn.forget(candy);
  candy->hintSlot = -1;
  candy->stopActionByTag(kTagHint);
  if (cells.dogCandy.get() == candy) cells.dogCandy.reset();
  cells.board[cellIndex(x, y)] = nullptr;
  candy->busy = false;
  candy->remove();
}

void TurnState::forget(const Candy* candy) {
  for (WeakPtr<Candy>& hint : hintCandies) {
    if (hint.get() == candy) hint.reset();
  }
  if (touchedCandy.get() == candy) touchedCandy.reset();
  if (machineTarget.get() == candy) machineTarget.reset();
  auto sameOrGone = [candy](const WeakPtr<Candy>& held) { return !held.get() || held.get() == candy; };
  movingCandies.forget(candy);
  pendingBombs.remove_if(sameOrGone);
  pendingDoubleBombs.remove_if(sameOrGone);
  awardCandies.remove_if(sameOrGone);
}

void MovingPieces::emplace_back(Candy* piece) {
  if (!piece || piece->listedMoving) return;
  piece->listedMoving = true;
  m_entries.emplace_back(piece);
}

void MovingPieces::remove(const Candy* piece) {
  if (!piece || !piece->listedMoving) return;
  // Pieces mostly land in the order they set off: the search from the front is short.
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [piece](const Entry& e) { return e.get() == piece; });
  if (found == m_entries.end()) return;
  found->get()->listedMoving = false;
  m_entries.erase(found);
}

void MovingPieces::forget(const Candy* piece) {
  std::erase_if(m_entries, [piece](const Entry& e) {
    Candy* held = e.get();
    if (held && held != piece) return false;
    if (held) held->listedMoving = false;
    return true;
  });
}

bool MovingPieces::anyAlive() {
  const auto alive = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.get() != nullptr; });
  m_entries.erase(m_entries.begin(), alive);  // the freed ones before it, or all of them
  return !m_entries.empty();
}

void MovingPieces::clear() {
  for (const Entry& e : m_entries) {
    if (Candy* piece = e.get()) piece->listedMoving = false;
  }
  m_entries.clear();
}

void TurnState::dropInFlight() {
  touchedCandy.reset();
  machineTarget.reset();
  for (WeakPtr<Candy>& hint : hintCandies) hint.reset();
  movingCandies.clear();
  pendingBombs.clear();
  pendingDoubleBombs.clear();
  awardCandies.clear();
}

void TurnState::resumeFrom(const TurnState& saved) {
  movingCount = saved.movingCount;
  dropSoundCombo = saved.dropSoundCombo;
  dlToSpawn = saved.dlToSpawn;
  noSolutionCount = saved.noSolutionCount;
  lastStep = saved.lastStep;
  poping = saved.poping;
  levelStarted = saved.levelStarted;
  chocolateHit = saved.chocolateHit;
}
