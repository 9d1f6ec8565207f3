// GameWinLayer: reads the stored best score and stars; pays the share reward once per level.
#include "popups/GameWinLayer.h"

#include "board/GameScene.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/Sounds.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;

// Shows the result of a won level and leads on to the next one. The score and stars are worked out
// from the best score stored in GameData, so that must be saved before the popup is shown; the
// coins earned are handed in through getLayer. onShown schedules one delayed action per star, and
// each ends in lightWonStar. A share result arrives separately through onUmShared and may pay a
// reward. The two free functions at the end take the popup or star row as arguments, so other
// popups can use them too.
RefPtr<GameWinLayer> GameWinLayer::getLayer(int getCoins) {
  RefPtr<GameWinLayer> popup = readPopup<GameWinLayer>(kRegistrationName);
  if (popup) popup->getCoins = getCoins;
  return popup;
}

bool GameWinLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "starLayer", engine::Layer, starLayer)
  LAYOUT_BIND_MEMBER(memberName, "lbScore", engine::Label, lbScore)
  LAYOUT_BIND_MEMBER(memberName, "lbCoins", engine::Label, lbCoins)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void GameWinLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(formatText(LocalizedText("game_win_level"), GameData::getInstance()->getCurrentLevel()));
}

void GameWinLayer::onShown() {
  GameData* data = GameData::getInstance();
  const int level = data->getCurrentLevel();
  const int best = data->getLevelMaxScore(level);
  const int scoreCount = LevelItem::starsFor(data->getLevelItem(level), best);
  LOG_INFO("level: %d, score: %d, scoreCount: %d, getCoins: %d", level, best, scoreCount, getCoins);
  if (lbScore) lbScore->setString(LocalizedText("game_score") + ": " + std::to_string(best));
  if (lbCoins) lbCoins->setString(LocalizedText("game_get_coins") + ": " + std::to_string(getCoins));
  // The delays grow with the index, so the stars light up at 0.3, 0.6 and 0.9 seconds. The actions
  // run on this popup, the same object that the callback captures.
  for (int i = 0; i < scoreCount; ++i) {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(0.3 * i + 0.3),
        engine::CallFunc::create([this, i](Node* node) { onShowStar(node, i); }),
    }));
  }
  if (engine::ControlButton* replay = getButtonByTag(kReplay))
    replay->setTitleForState(LocalizedText("game_win_play_again"), engine::ControlState::Normal);
}

void GameWinLayer::onShowStar(Node*, int index) {
  lightWonStar(starLayer.get(), index);
}

void GameWinLayer::onButtonTag(int tag, Node*) {
  GameData* data = GameData::getInstance();
  engine::Director& director = engine::Director::getInstance();
  switch (tag) {
    case kMap: {
      RefPtr<GameWinLayer> self(this);  // closing drops the parent's reference
      close();
      director.replaceScene(LevelLayer::scene());
      break;
    }
    case kNext: {
      const int current = data->getCurrentLevel();
      // With no life left, the newest level can't be started. If level 12 is the highest reached
      // and 11 was just won, next opens the map and the current level stays 11; an older next
      // level still starts.
      if (current + 1 == data->getMaxLevel() && data->getLifeCount() == 0) {
        director.replaceScene(LevelLayer::scene());
        break;
      }
      data->setCurrentLevel(current + 1);
      LOG_INFO("GameWinLayer GameData::getInstance()->getCurrentLevel(): %d", data->getCurrentLevel());
      // Winning level 400 makes the current level 401, which is past the last one, so the map
      // opens instead of a game.
      if (data->getCurrentLevel() > kLastLevel) {
        director.replaceScene(LevelLayer::scene());
      } else {
        director.replaceScene(GameScene::scene());
      }
      Analytics::Plugin::logEvent("game_win_click", {{"type", "next"}});
      break;
    }
    case kReplay:
      director.replaceScene(GameScene::scene());
      Analytics::Plugin::logEvent("game_win_click", {{"type", "replay"}});
      break;
    default:
      break;
  }
}

void GameWinLayer::onUmShared(int err, const char* des) {
  LOG_INFO("GameWinLayer::onUmShared err: %d, des: %s", err, des ? des : "");
  // Any other result code is only logged, and the level stays unpaid, so a later share can still
  // earn the reward.
  if (err == HostBridge::kShareSucceeded) payLevelShareReward(this, kShareReward);
}

void lightWonStar(Node* starLayer, int index) {
  LOG_INFO("onShowStar index: %d", index);
  auto* star = starLayer ? dynamic_cast<engine::Sprite*>(starLayer->getChildByTag(index)) : nullptr;
  // A missing star picture also skips the sparkle and the sound.
  if (!star) return;
  star->setSpriteFrameOrFile("images/dxx2.png");
  if (RefPtr<engine::ParticleSystem> sparkle = engine::ParticleSystem::create("share/particle/shanliang.plist")) {
    // The star's position is relative to starLayer, so the sparkle must be added to that same
    // layer to land on it.
    sparkle->setPosition(star->getPosition());
    // Otherwise each finished sparkle would stay behind as a child of the star row.
    sparkle->setAutoRemoveOnFinish(true);
    starLayer->addChild(sparkle.get());
  }
  playSoundEffect("sounds/star.wav");
}

void payLevelShareReward(Node* popup, int coins) {
  GameData* data = GameData::getInstance();
  const int level = data->getCurrentLevel();
  if (data->isLevelShared(level)) return;
  // The shared flag is passed along with the coins in one call instead of being written
  // separately, and it is what stops a second payment above.
  data->addCoinsCount(coins, engine::SettingsStore::Batch().setBool(GameData::levelSharedKey(level), true));
  // The reward is already stored by now; over any other parent only the redraw is skipped.
  if (auto* game = dynamic_cast<GameScene*>(popup->getParent())) game->updateCoins();
  Analytics::VirtualCurrency::onReward(coins, "关卡分享");
}
