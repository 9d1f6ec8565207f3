// GameWinUpLayer: ends the challenge as won (status "up", no drawn level) on the way back to the
// challenge map; pays the share reward once per normal-mode current level.
#include "challenge/GameWinUpLayer.h"

#include "board/GameScene.h"
#include "challenge/UpLevelLayer.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "popups/GameWinLayer.h"
#include "progress/GameData.h"
#include "services/Analytics.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/Sounds.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Ends the won-challenge popup and carries its result to the challenge map. getLayer reads the
// layout and then stores the coin count; the title and level texts are set on load, while the
// score, the coins and the delayed star wait until the popup is shown. Both exits meet in
// endWonChallenge, which talks to the map only through GameData: up status 1 makes the new map
// fade its title up, and a drawn level of -1 makes the next start draw again. Both are written
// before the map scene is built, since that scene reads GameData.
void endWonChallenge() {
  GameData* data = GameData::getInstance();
  data->setUpStatus(1);
  data->setUpCurrentLevelTmp(-1);
  engine::Director::getInstance().replaceScene(UpLevelLayer::scene());
}

}  // namespace

RefPtr<GameWinUpLayer> GameWinUpLayer::getLayer(int getCoins) {
  RefPtr<GameWinUpLayer> popup = readPopup<GameWinUpLayer>(kRegistrationName);
  // The count is stored only after the layout has been read, so onShown, not onLayoutLoaded, puts
  // it on the label.
  if (popup) popup->getCoins = getCoins;
  return popup;
}

bool GameWinUpLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "starLayer", engine::Layer, starLayer)
  LAYOUT_BIND_MEMBER(memberName, "lbScore", engine::Label, lbScore)
  LAYOUT_BIND_MEMBER(memberName, "lbCoins", engine::Label, lbCoins)
  LAYOUT_BIND_MEMBER(memberName, "lbLevel", engine::LabelBMFont, lbLevel)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void GameWinUpLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("up_win_title"));
  if (lbLevel) lbLevel->setString(LocalizedText("up_win_level"));
}

void GameWinUpLayer::onShown() {
  // A challenge counts as a win, not a score: 0 points and one star whatever was reached.
  LOG_INFO("level: %d, score: %d, scoreCount: %d, getCoins: %d", GameData::getInstance()->getCurrentLevel(), 0, 1,
           getCoins);
  if (lbScore) lbScore->setString(LocalizedText("game_score") + ": 0");
  if (lbCoins) lbCoins->setString(LocalizedText("game_get_coins") + ": " + std::to_string(getCoins));
  // Only index 0 is ever scheduled, so one star lights, 0.3 seconds after the popup appears.
  runAction(engine::Sequence::create({
      engine::DelayTime::create(kStarDelaySeconds),
      engine::CallFunc::create([this](Node* node) { onShowStar(node, 0); }),
  }));
  if (engine::ControlButton* replay = getButtonByTag(kReplay))
    replay->setTitleForState(LocalizedText("game_win_play_again"), engine::ControlState::Normal);
}

void GameWinUpLayer::onShowStar(Node*, int index) {
  lightWonStar(starLayer.get(), index);
}

void GameWinUpLayer::onButtonTag(int tag, Node*) {
  if (tag == kCloseToMap) {
    RefPtr<GameWinUpLayer> self(this);  // closing drops the parent's reference
    close();
    endWonChallenge();
  } else if (tag == kMap) {
    // No close is needed here, because replacing the scene takes the popup away with the old one.
    endWonChallenge();
  }
}

// des may be null and is then logged as empty text, since %s must not be given a null pointer.
void GameWinUpLayer::onUmShared(int err, const char* des) {
  LOG_INFO("GameWinUpLayer::onUmShared err: %d, des: %s", err, des ? des : "");
  if (err == HostBridge::kShareSucceeded) payLevelShareReward(this, kShareReward);
}
