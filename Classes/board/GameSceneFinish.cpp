// GameScene finish: moves and the clock, the finish test, the one decision every ending goes through,
// the finish banner, the result written through GameData, the coin reward, the interstitial rule and
// the LevelState record the popups read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/GameScene.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "challenge/GameFailUpLayer.h"
#include "challenge/GameWinUpLayer.h"
#include "popups/GameBackLayer.h"
#include "popups/GameFailLayer.h"
#include "popups/GameWinLayer.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Sounds.h"

using namespace engine;

// Carries a level from its last move or second to the result popup. judgeFinish or failLevelAtOnce
// settles the outcome through decideLevel, which latches it in `outcome` so that later calls
// cannot change it. A win is stored at once by bookWin, while coins, the ladder's loss and the
// popup wait for the banner's closing callback. A loss may open an offer in place of the banner,
// and addStep then clears the latch and puts the level back in play. g_playCount outlives a scene
// and paces the interstitials.
int g_playCount = 0;

namespace {

constexpr int kWarningTag = 1;
constexpr int kWarnMovesLeft = 5;
constexpr int kWarnSecondsLeft = 10;
constexpr int kLastStageWithoutOffer = 4;
constexpr const char* kClockKey = "onUpdate";

// A missing level item counts as a move level.
bool isTimeLevel(const LevelItem* item) { return item && item->getPassType() == LevelItem::kPassTime; }

std::string decimal(int value) { return std::to_string(value); }

// 75 seconds give "01:15"; past 99 minutes the minute part simply grows wider, which the buffer
// has room for.
std::string clockText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

bool inChallengeMode() { return GameData::getInstance()->getCurrentMode() != 0; }

}  // namespace

bool GameScene::goalReached() const { return goals.reached(); }

// The one-star score is required whatever the level type, so cleared ice or fruit alone does not
// win. Types without a case of their own, timed levels among them, need only that score.
bool GoalProgress::reached() const {
  if (!levelItem || score < levelItem->getOneStarScore()) return false;
  switch (levelItem->getPassType()) {
    case LevelItem::kPassIce: return leftJelly == 0;
    case LevelItem::kPassFruit: return leftFruit[0] <= 0 && leftFruit[1] <= 0;
    case LevelItem::kPassCollect: return collectedAll();
    default: return true;
  }
}

// The scene owns one record and refills it on each call, so a popup holding an earlier pointer
// sees the newer figures too.
LevelState* GameScene::getLevelState() {
  if (!m_levelState) m_levelState = std::make_unique<LevelState>();
  goals.levelState = m_levelState.get();
  goals.fill(*m_levelState);
  return goals.levelState;
}

void GoalProgress::fill(LevelState& st) const {
  st.score = score;
  st.iceCleared = iceCleared();
  st.iceTotal = iceTotal;
  // Done is total minus left: 5 in all with 2 left gives 3.
  st.fruitADone = fruitTotal[0] - leftFruit[0];
  st.fruitBDone = fruitTotal[1] - leftFruit[1];
  st.fruitATotal = fruitTotal[0];
  st.fruitBTotal = fruitTotal[1];
  st.removedCount = removedCount;
  st.extraCount = extraCount;
  // Without a level item the level fields and target slots keep whatever the record held before.
  if (levelItem) {
    st.oneStarScore = levelItem->getOneStarScore();
    st.levelType = levelItem->getPassType();
    st.stageId = levelItem->getStageId();
    // The clamp keeps the loop below inside the record's slots, and a negative count runs it zero
    // times.
    st.targetCount = std::clamp<int32_t>(levelItem->getCollectTargetCount(), 0, LevelState::kTargetSlots);
    for (int k = 0; k < st.targetCount; ++k) {
      st.targetLeft[k] = targetLeft[k];
      st.targetCode[k] = levelItem->getCollectCode(k);
    }
  }
}

// Takes over only what play has changed. The level item, the ice and fruit totals and the
// levelState pointer stay this object's own, so the level must be set up as well as resumed.
void GoalProgress::resumeFrom(const GoalProgress& saved) {
  leftStep = saved.leftStep;
  lefttime = saved.lefttime;
  leftJelly = saved.leftJelly;
  inMapFruitCount = saved.inMapFruitCount;
  score = saved.score;
  removedCount = saved.removedCount;
  stepsUsed = saved.stepsUsed;
  propsUsed = saved.propsUsed;
  extraCount = saved.extraCount;
  leftFruit = saved.leftFruit;
  targetLeft = saved.targetLeft;
}

void GameScene::removeStep() {
  hideGuide();  // the tutorial steps aside while the move resolves
  bool warn = false;
  if (isTimeLevel(goals.levelItem)) {
    warn = goals.lefttime <= kWarnSecondsLeft;
  } else {
    // With no moves left nothing is counted, so leftStep cannot go below zero and stepsUsed holds
    // only moves really paid for.
    if (goals.leftStep < 1) return;
    --goals.leftStep;
    if (display.lbLeftStep) setLabelText(display.lbLeftStep, decimal(goals.leftStep));
    ++goals.stepsUsed;
    warn = goals.leftStep <= kWarnMovesLeft;
  }
  // The glow hangs on the label under its own tag, so finding that tag means it is already there
  // and later moves add no second one.
  if (!warn || !display.lbLeftStep || display.lbLeftStep->getChildByTag(kWarningTag)) return;
  if (RefPtr<ParticleSystem> glow = makeParticle("share/particle/shengyukuang.plist")) {
    const Size size = display.lbLeftStep->getContentSize();
    glow->setPosition(size.width / 2, size.height / 2);
    display.lbLeftStep->addChild(glow.get(), 0, kWarningTag);
  }
}

// Undoes decideLevel so that play can go on. On a timed level `n` is ignored and a fixed number of
// seconds is added instead.
void GameScene::addStep(int n) {
  outcome.isFinish = false;
  outcome.finished = false;
  outcome.levelWon = false;
  // The level goes on: the end bonus is no longer running, so bonus pieces add time again and the next
  // ending clears the specials then on the board.
  outcome.awarding = false;
  // Counts the times the level was extended, not the moves given.
  ++goals.extraCount;
  if (isTimeLevel(goals.levelItem)) {
    goals.lefttime += GameBackLayer::kExtraSeconds;
    outcome.clockRanOut = false;
    // Both onUpdate at zero and decideLevel stop the clock, so it has to be started again; the
    // check avoids a second tick per second.
    if (!isScheduled(kClockKey)) schedule([this](float dt) { onUpdate(dt); }, 1.0f, kClockKey);
    if (display.lbLeftStep) setLabelText(display.lbLeftStep, clockText(goals.lefttime));
  } else {
    goals.leftStep += n;
    if (display.lbLeftStep) setLabelText(display.lbLeftStep, decimal(goals.leftStep));
  }
  LOG_INFO("GameScene::addStep n: %d, extraCount: %d", n, goals.extraCount);
  // Must follow the clearing of the flags: the search returns early while the level is finished,
  // and no hint would start.
  findSolutionRetry();
}

// Runs once a second and takes one second per call, whatever time really passed.
void GameScene::onUpdate(float) {
  if (outcome.clockRanOut) return;
  goals.lefttime = std::max(goals.lefttime - 1, 0);
  if (display.lbLeftStep) setLabelText(display.lbLeftStep, clockText(goals.lefttime));
  if (goals.lefttime > 0) return;
  // Remembered: a move still being resolved runs the end of turn when it settles or is undone.
  outcome.clockRanOut = true;
  unschedule(kClockKey);
  // While the lock is held the call is left to findSolutionRetry, which makes it once a search
  // succeeds and clockRanOut is set.
  if (!turn.poping) onHintHide(nullptr);
}

// True means the level is decided, now or earlier; false means play continues. Meeting the goal
// early does not end the level: the goal is tested only once the moves or the seconds are used up.
bool GameScene::judgeFinish() {
  if (outcome.finished) return true;
  if (!goals.levelItem) return false;
  if (isTimeLevel(goals.levelItem)) {
    if (goals.lefttime > 0) return false;
  } else if (goals.leftStep != 0) {
    return false;
  }
  const bool won = goalReached();
  // Decided before anything is reported or stored, so a repeated call returns at the top and books
  // nothing twice.
  decideLevel(won);
  const int stage = goals.levelItem->getStageId();
  reportFinishScore(stage, won);
  if (won) {
    // Stored before the banner starts, so closing the game during its 3.5 seconds does not lose
    // the win.
    bookWin(stage);
    showFinishBar(true);
    return true;
  }
  showLossOrOffer(stage);
  Analytics::Plugin::logEvent("game_finish_fail", {{"level", decimal(stage)}});
  Analytics::Mission::onFailed(Analytics::Mission::missionName(stage), "fail");
  return true;
}

void GameScene::reportFinishScore(int stage, bool won) {
  char eventId[48];
  std::snprintf(eventId, sizeof eventId, "game_finish_score_%d", stage);
  LOG_INFO("eventId: %s", eventId);
  Analytics::Plugin::logEvent(eventId, {{"__ct__", decimal(goals.score)},
                                        {"success", won ? "true" : "false"},
                                        {"step", decimal(goals.stepsUsed)},
                                        {"prop", decimal(goals.propsUsed)},
                                        {"star", decimal(getStars())}});
}

void GameScene::bookWin(int stage) {
  GameData* data = GameData::getInstance();
  // The result is one commit: the frame waits for the disk once, and a kill keeps all of it or none.
  const GameData::WriteBatch result;
  // Only a life the first swap took is given back (none when "noLife" spared it).
  if (outcome.lifeTaken) {
    // Clearing the flag afterwards keeps the same life from being returned twice.
    data->addLifeCount(1);
    outcome.lifeTaken = false;
  }
  data->updateLifeCount();
  // A challenge win only moves the ladder up a rung; the stage progress and best score below are
  // left alone.
  if (inChallengeMode()) {
    data->setUpLevel(data->getUpLevel() + 1);
    return;
  }
  // Progress only moves forward: winning stage 10 with a maximum of 10 stores 11, while replaying
  // stage 3 changes nothing.
  if (data->getMaxLevel() < stage + 1) {
    data->setMaxLevel(stage + 1);
    Analytics::Account::setAccount(Analytics::GameAnalytics::getDeviceId());
    Analytics::Account::setLevel(stage + 1);
  }
  if (data->getLevelMaxScore(stage) < goals.score) data->setLevelMaxScore(stage, goals.score);
}

// Stage 4 goes straight to the fail banner, stage 5 is the first to get the offer. If the offer
// cannot be built, the banner is shown after all.
void GameScene::showLossOrOffer(int stage) {
  if (stage > kLastStageWithoutOffer) {
    if (RefPtr<GameBackLayer> offer = GameBackLayer::getLayer(GameBackLayer::kOutOfMoves, getLevelState())) {
      addChild(offer.get(), kPopupDepth);
      return;
    }
  }
  showFinishBar(false);
}

// The first decision stands: a second call returns false and changes neither the winner nor the
// clock.
bool GameScene::decideLevel(bool won) {
  if (outcome.finished) return false;
  outcome.finished = true;
  outcome.isFinish = true;
  outcome.levelWon = won;
  unschedule(kClockKey);
  LOG_INFO("GameScene::decideLevel won: %d", won ? 1 : 0);
  return true;
}

// A won level is not overturned. A loss already decided, such as one whose offer is on screen,
// still gets its banner here because decideLevel then just returns false.
void GameScene::failLevelAtOnce() {
  if (outcome.finished && outcome.levelWon) return;
  decideLevel(false);
  if (display.topLayer && display.topLayer->getChildByName("finishBanner")) return;
  showFinishBar(false);
}

void GameScene::showFinishBar(bool win) {
  outcome.isFinish = true;
  if (!display.topLayer) return;
  // A second banner would run onShowFinishBar again and pay the coins twice.
  if (display.topLayer->getChildByName("finishBanner")) {
    LOG_WARN("GameScene::showFinishBar: the finish banner is already shown");
    return;
  }
  playMusic(win ? "sounds/win.wav" : "sounds/fail.wav", false);
  const Size window = Director::getInstance().getWinSize();
  RefPtr<Sprite> banner = Sprite::create(win ? "images/bg_banner_win.png" : "images/bg_banner_fail.png");
  // An empty sprite still carries the label and the actions, so a missing picture does not hold
  // back the popup.
  if (!banner) banner = Sprite::createEmpty();
  banner->setName("finishBanner");
  const Size size = banner->getContentSize();
  const Vec2 start(window.width / 2, window.height + size.height / 2);
  banner->setPosition(start);
  const bool chinese = Application::getInstance().getCurrentLanguage() == "zh";
  if (RefPtr<LabelBMFont> label =
          LabelBMFont::create(LocalizedText(win ? "ts_level_complete" : "ts_level_fail"), "font_banner_finish.fnt")) {
    label->setPosition(size.width / 2, size.height / 2 + 5);
    label->setScale(chinese ? 0.8f : 0.6f);
    banner->addChild(label.get(), 0, 0);
  }
  display.topLayer->addChild(banner.get());
  // Half a second of waiting, half to slide in, two at rest and half to leave: the popup opens
  // after 3.5 seconds.
  banner->runAction(Sequence::create({
      DelayTime::create(0.5),
      MoveTo::create(0.5, Vec2(window.width / 2, window.height / 2)),
      DelayTime::create(2),
      MoveTo::create(0.5, start),
      CallFunc::create([this, win](Node* self) { onShowFinishBar(self, win); }),
  }));
}

void GameScene::onShowFinishBar(Node* banner, bool win) {
  if (banner) banner->removeFromParent();
  {
    // The coins or the ladder's loss, with whatever the popup stores as it opens, in one commit.
    const GameData::WriteBatch bookkeeping;
    if (win) {
      stageWin();
    } else {
      stageFail();
    }
  }
  const std::string freq = OnlineParams::getConfigParams("ad_cp_freq");
  LOG_INFO("ad_cp_freq: %s", freq.c_str());
  if (!freq.empty()) LOG_INFO("intAdCpFreq: %d", std::atoi(freq.c_str()));
  // The maximum level already includes a win just booked, so a first win on stage 5 is judged with
  // 6. The play count is the one before this ending and starts at 0.
  if (interstitialDue(freq, GameData::getInstance()->getMaxLevel(), g_playCount)) HostBridge::sendMessage("showScreenAd");
  LOG_INFO("g_playCount: %d", g_playCount);
  ++g_playCount;
}

// With "3" the answer is yes at play counts 2, 5 and 8, that is at every third ending, and only
// once the maximum level is 6 or more.
bool GameScene::interstitialDue(const std::string& adCpFreq, int maxLevel, int playCount) {
  if (adCpFreq.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good value.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(adCpFreq.c_str(), &end, 10);
  // A value that is not a whole number (or out of range) shows nothing.
  if (end == adCpFreq.c_str() || *end != '\0' || errno == ERANGE || n < 1 || n > 1000000) return false;
  // The range check above makes this cast exact and keeps the remainder below from dividing by
  // zero.
  const int every = static_cast<int>(n);
  return maxLevel > 5 && playCount % every == every - 1;
}

// One coin per full hundred pieces, capped by the number of colours: 4 coins at six colours, 3 at
// five, 2 at four. So 350 pieces earn 3 coins with six colours but 2 with four, and a win pays at
// least 1.
int GameScene::coinsForWin(int removedPieces, int colours) {
  const int cap = 4 - std::abs(colours - 6);
  return std::max(std::min(removedPieces / 100, cap), 1);
}

void GameScene::stageWin() {
  GameData* data = GameData::getInstance();
  // The same figure is paid, reported and handed to the popup, so the three agree.
  const int coins = coinsForWin(goals.removedCount, cells.colourCount);
  data->addCoinsCount(coins);
  updateCoins();
  Analytics::VirtualCurrency::onReward(coins, "过关奖励");
  const int stage = goals.levelItem ? goals.levelItem->getStageId() : m_level;
  if (inChallengeMode()) {
    if (RefPtr<GameWinUpLayer> popup = GameWinUpLayer::getLayer(coins)) addChild(popup.get(), kPopupDepth);
  } else if (RefPtr<GameWinLayer> popup = GameWinLayer::getLayer(coins)) {
    addChild(popup.get(), kPopupDepth);
  }
  Analytics::Mission::onCompleted(Analytics::Mission::levelName(stage));
  Analytics::Mission::onCompleted(Analytics::Mission::missionName(stage));
}

void GameScene::stageFail() {
  applyLossBookkeeping();
  if (inChallengeMode()) {
    if (RefPtr<GameFailUpLayer> popup = GameFailUpLayer::getLayer()) addChild(popup.get(), kPopupDepth);
  } else if (RefPtr<GameFailLayer> popup = GameFailLayer::getLayer()) {
    addChild(popup.get(), kPopupDepth);
  }
}

void GameScene::applyLossBookkeeping() {
  // Latched so that a second call neither reports the failure again nor drops another rung.
  if (m_lossBooked) return;
  m_lossBooked = true;
  const int stage = goals.levelItem ? goals.levelItem->getStageId() : m_level;
  Analytics::Mission::onFailed(Analytics::Mission::levelName(stage), "fail");
  if (!inChallengeMode()) return;
  GameData* data = GameData::getInstance();
  const GameData::WriteBatch loss;
  // Rung 1 is the lowest: a loss there keeps the rung and stores status 0, while a loss on rung 4
  // stores rung 3 and status 2.
  if (data->getUpLevel() != 1) {
    data->setUpLevel(data->getUpLevel() - 1);
    data->setUpStatus(2);
  } else {
    data->setUpStatus(0);
  }
}

void GameScene::spendStartLife() {
  if (OnlineParams::getConfigParams("noLife") == "1") return;
  GameData* data = GameData::getInstance();
  // A life is taken in mode 1 or on the furthest stage reached; replaying an earlier stage is
  // free. lifeTaken tells bookWin whether there is one to give back.
  if (data->getCurrentMode() == 1 || m_level == data->getMaxLevel()) {
    data->addLifeCount(-1);
    outcome.lifeTaken = true;
  }
}
