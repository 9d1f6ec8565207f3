// GameScene, the end-of-level bonus: when a level's goal is met with moves still left, or a score or time
// level has run out of moves or time, the specials still on the board go off once (the final clearing),
// and in goal levels every move left becomes a 3000-point strike: a falling marker on a random occupied
// cell for ice and collect levels, a stripe made of a random basic piece for fruit levels. Every step
// counts as a timed effect until its refill starts, so the board settles (and the end of turn comes
// back to the decision) only once the step is done.
#include <algorithm>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/RandomSource.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "services/LocalizedText.h"
#include "services/Sounds.h"

using namespace engine;

namespace {

constexpr double kStepDelay = 1.0;
constexpr double kBannerGrow = 0.5;
constexpr double kBannerHold = 1.0;
constexpr double kBannerFade = 0.5;
constexpr double kStripeStagger = 0.1;
constexpr double kStripePopDelay = 0.3;
constexpr double kStripeRoundSeconds = 0.6;
constexpr double kDropStagger = 0.1;
constexpr double kDropBase = 1.0;
constexpr int kStripesPerRound = 3;


}  // namespace

bool GameScene::awardTime() {
  const int passType = goals.levelItem ? goals.levelItem->getPassType() : 0;
  LOG_DEBUG("awardTime stageType: %d, leftStep: %d", passType, goals.leftStep);
  LOG_DEBUG("awardTime leftJelly: %d", goals.leftJelly);
  LOG_DEBUG("awardTime leftFruit: %d, %d", goals.leftFruit[0], goals.leftFruit[1]);
  // A level already decided (a time bomb, the fifth failed search) takes no bonus after its result.
  if (!goals.levelItem || outcome.finished) return false;

  const bool outOfMoves = (passType == LevelItem::kPassTime && goals.lefttime <= 0) ||
                          (passType == LevelItem::kPassScore && goals.leftStep == 0);
  if (outOfMoves) {
    if (hasPowerCandy() && !outcome.awarding) {
      startPopAllPower(true);
      return true;
    }
    return false;
  }

  const bool movesLeft = goals.leftStep > 0;
  const bool dropGoalMet = (passType == LevelItem::kPassIce && goals.leftJelly <= 0) ||
                           (passType == LevelItem::kPassCollect && goals.collectedAll());
  const bool fruitGoalMet =
      passType == LevelItem::kPassFruit && goals.leftFruit[0] <= 0 && goals.leftFruit[1] <= 0;
  if (!movesLeft || (!dropGoalMet && !fruitGoalMet)) return false;

  if (hasPowerCandy() && !outcome.awarding) {
    startPopAllPower(true);
  } else if (outcome.awarding) {
    if (fruitGoalMet) {
      popAwardHSCandy();
    } else {
      popAwardDropCandy();
    }
  } else {
    // The wait and the banner are a timed effect: nothing settles the board before the strikes begin.
    ++m_pendingEffects;
    runAfter(kStepDelay, [this] { delayedStartAwardStep(); });
  }
  return true;
}

bool GameScene::hasPowerCandy() const {
  for (const Candy* piece : cells.board) {
    if (piece && piece->isSpecial()) return true;
  }
  return false;
}

void GameScene::startPopAllPower(bool afterDelay) {
  if (outcome.awarding) return;
  outcome.awarding = true;
  ++m_pendingEffects;  // released when the specials go off
  if (afterDelay) {
    runAfter(kStepDelay, [this] { delayedStartPopAllPower(); });
  } else {
    delayedStartPopAllPower();
  }
}

void GameScene::delayedStartPopAllPower() {
  playSoundEffect("sounds/achieve.wav");
  showAwardBanner([this](Node* banner) { popAllPower(banner); });
}

bool GameScene::popAllPower(Node* banner) {
  if (banner) banner->removeFromParent();
  finishTimedEffect();
  // The specials as they stand now: a bomb's waiting second blast, made while they go off, is not one
  // of them, and one already set off by another's strike has left its cell.
  std::vector<WeakPtr<Candy>> specials;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      Candy* piece = cells.board[cellIndex(x, y)];
      if (piece && piece->isSpecial()) specials.emplace_back(piece);
    }
  }
  int fired = 0;
  // One chain for the whole clearing, as for one line: waiting bombs blast when the board settles.
  ++m_chainDepth;
  for (const WeakPtr<Candy>& weak : specials) {
    Candy* piece = weak.get();
    if (!piece || !isObjectValid(piece) || !piece->isSpecial()) continue;
    const int x = piece->getX();
    const int y = piece->getY();
    switch (piece->power) {
      case Power::kBomb: popBZ(x, y); break;
      case Power::kColourBomb: popCS(x, y, PieceType::kFirstColour + RandomSource::shared().nextIndex(cells.colourCount)); break;
      case Power::kColumnStripe: popS(x, y); break;
      case Power::kRowStripe: popH(x, y); break;
      default: break;
    }
    ++fired;
  }
  if (--m_chainDepth == 0) m_spentBombs.clear();
  LOG_DEBUG("popAllPower fired: %d", fired);
  // Even a clearing that found nothing left to set off ends its turn, so the level is never left
  // waiting with input blocked.
  clearResult(1);
  return fired > 0;
}

void GameScene::delayedStartAwardStep() {
  if (outcome.awarding) {
    finishTimedEffect();
    return;
  }
  outcome.awarding = true;
  playSoundEffect("sounds/achieve.wav");
  showAwardBanner([this](Node* banner) {
    if (banner) banner->removeFromParent();
    finishTimedEffect();
    if (goals.levelItem && goals.levelItem->getPassType() == LevelItem::kPassFruit) {
      popAwardHSCandy();
    } else {
      popAwardDropCandy();
    }
  });
}

void GameScene::showAwardBanner(std::function<void(Node*)> next) {
  if (!display.topLayer) {
    runAfter(kBannerGrow + kBannerHold + kBannerFade, [next] { next(nullptr); });
    return;
  }
  const Size window = Director::getInstance().getWinSize();
  RefPtr<Sprite> banner = Sprite::create("images/bg_banner_award.png");
  if (!banner) banner = Sprite::createEmpty();
  banner->setName("awardBanner");
  banner->setPosition(Vec2(window.width / 2, window.height / 2));
  const Size size = banner->getContentSize();
  if (RefPtr<LabelBMFont> label = LabelBMFont::create(LocalizedText("ts_splash_time"), "font/font_banner_small.fnt")) {
    label->setPosition(size.width / 2, size.height / 2);
    label->setScale(0);
    banner->addChild(label.get());
    label->runAction(Sequence::create(
        {ScaleTo::create(kBannerGrow, 1.0f), DelayTime::create(kBannerHold), FadeOut::create(kBannerFade)}));
  }
  banner->setScale(0);
  display.topLayer->addChild(banner.get());
  banner->runAction(Sequence::create({ScaleTo::create(kBannerGrow, 1.0f), DelayTime::create(kBannerHold),
                                      FadeOut::create(kBannerFade),
                                      CallFunc::create([next](Node* self) { next(self); })}));
}

void GameScene::popAwardDropCandy() {
  ++m_pendingEffects;  // released by onClearResult
  std::vector<int> occupied;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      if (cells.board[cellIndex(x, y)]) occupied.push_back(cellIndex(x, y));
    }
  }
  const int movesLeft = goals.leftStep;
  RandomSource& random = RandomSource::shared();
  Vec2 screenTop(0, Director::getInstance().getWinSize().height);
  for (int j = 0; j < movesLeft && !occupied.empty(); ++j) {
    const int pick = random.nextIndex(static_cast<int>(occupied.size()));
    const int idx = occupied[pick];
    occupied.erase(occupied.begin() + pick);
    const int x = idx / kBoardSize;
    const int y = idx % kBoardSize;
    const Candy* piece = cells.board[idx];
    // The marker takes the piece's colour; a piece without one (a block, the dog) gives the first.
    const int colour = piece && piece->isBasicType() ? piece->type : PieceType::kFirstColour;
    RefPtr<Candy> marker = Candy::create(colour, kAwardMarkerPower);
    if (!marker || !display.effectLayer) {
      // Nothing to show it with: the strike lands at once, worth the same.
      awardStrike(x, y, colour);
      continue;
    }
    marker->boardPos = Vec2(static_cast<float>(x), static_cast<float>(y));
    const Vec2 target = cellInLayer(display.effectLayer, x, y);
    const float top = display.effectLayer->convertToNodeSpace(screenTop).y;
    const Vec2 start(target.x, std::max(top, target.y));
    const double dy = start.y - target.y;
    marker->setPosition(start);
    display.effectLayer->addChild(marker.get());
    const double seconds = (kDropStagger * j + kDropBase) / (1.0 + 0.1 * dy / kCellSize);
    marker->runAction(Sequence::create({EaseSineIn::create(MoveTo::create(seconds, target)),
                                        CallFunc::create([this](Node* self) { onPowerDroped(static_cast<Candy*>(self)); })}));
  }
  goals.leftStep = 0;
  if (display.lbLeftStep) setLabelText(display.lbLeftStep, std::to_string(goals.leftStep));
  runAfter(kDropStagger * movesLeft + kDropBase, [this] { onClearResult(); });
}

void GameScene::onPowerDroped(Candy* marker) {
  LOG_DEBUG("onPowerDroped");
  playSoundEffect("sounds/drop.wav");
  const int x = marker->getX();
  const int y = marker->getY();
  const int colour = marker->type;
  marker->removeFromParent();
  awardStrike(x, y, colour);
}

void GameScene::awardStrike(int x, int y, int colour) {
  // The piece goes through the ordinary removal: a special goes without firing, a layered block only
  // loses a layer. Its own points are not counted; the strike is worth the award.
  if (candyAt(x, y)) removeCandy(x, y, false);
  showScore(x, y, colour, kAwardPoints);
}

void GameScene::popAwardHSCandy() {
  ++m_pendingEffects;  // released by onClearResult
  std::vector<int> basicCells;
  for (int x = 0; x < kBoardSize; ++x) {
    for (int y = 0; y < kBoardSize; ++y) {
      const Candy* piece = cells.board[cellIndex(x, y)];
      if (piece && piece->isBasicType()) basicCells.push_back(cellIndex(x, y));
    }
  }
  if (basicCells.empty()) {
    // No piece can become a stripe: the moves left are spent, or the bonus would come back for ever.
    goals.leftStep = 0;
    if (display.lbLeftStep) setLabelText(display.lbLeftStep, std::to_string(goals.leftStep));
  }
  const int n = std::min(goals.leftStep, kStripesPerRound);
  RandomSource& random = RandomSource::shared();
  for (int k = 0; k < n && !basicCells.empty(); ++k) {
    const int pick = random.nextIndex(static_cast<int>(basicCells.size()));
    Candy* piece = cells.board[basicCells[pick]];
    basicCells.erase(basicCells.begin() + pick);
    removeStep();
    if (!piece || piece->busy) continue;
    runAfter(kStripeStagger * k, [this, weak = WeakPtr<Candy>(piece)] {
      if (Candy* p = weak.get()) onChangeType(p);
    });
    runAfter(kStripeStagger * k + kStripePopDelay, [this, weak = WeakPtr<Candy>(piece)] {
      if (Candy* p = weak.get()) onPowerPop(p);
    });
  }
  runAfter(kStripeRoundSeconds, [this] { onClearResult(); });
}

void GameScene::onChangeType(Candy* candy) {
  if (!isObjectValid(candy) || candy->busy) return;
  const int power = goals.leftStep % 2 == 1 ? Power::kColumnStripe : Power::kRowStripe;
  // A lock or a count goes with the piece's old self.
  candy->setToNormal();
  candy->setType(candy->type, power);
  showScore(candy->getX(), candy->getY(), candy->type, kAwardPoints);
}

void GameScene::onPowerPop(Candy* candy) {
  // A stripe already set off by another one's strike has left its cell.
  if (!isObjectValid(candy)) return;
  const int x = candy->getX();
  const int y = candy->getY();
  LOG_DEBUG("onPowerPop power: %d, x: %d, y: %d", candy->power, x, y);
  if (candy->power == Power::kRowStripe) {
    popH(x, y);
  } else if (candy->power == Power::kColumnStripe) {
    popS(x, y);
  }
}

void GameScene::onClearResult() {
  LOG_DEBUG("onClearResult");
  finishTimedEffect();
  clearResult(1);
}
