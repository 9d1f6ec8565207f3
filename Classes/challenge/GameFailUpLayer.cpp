// GameFailUpLayer: ends the challenge as lost (no drawn level); the change status stays as the
// game screen stored it.
#include "challenge/GameFailUpLayer.h"

#include "challenge/UpLevelLayer.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"

using engine::Node;
using engine::RefPtr;

namespace {

void endLostChallenge() {
  GameData::getInstance()->setUpCurrentLevelTmp(-1);
  engine::Director::getInstance().replaceScene(UpLevelLayer::scene());
}

}  // namespace

RefPtr<GameFailUpLayer> GameFailUpLayer::getLayer() {
  return readPopup<GameFailUpLayer>(kRegistrationName);
}

bool GameFailUpLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "lbLevel", engine::LabelBMFont, lbLevel)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void GameFailUpLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("up_fail_title"));
  if (lbLevel) lbLevel->setString(LocalizedText("up_fail_level"));
}

void GameFailUpLayer::onButtonTag(int tag, Node*) {
  if (tag == kCloseToMap) {
    RefPtr<GameFailUpLayer> self(this);  // closing drops the parent's reference
    close();
    endLostChallenge();
  } else if (tag == kMap) {
    endLostChallenge();
  }
}
