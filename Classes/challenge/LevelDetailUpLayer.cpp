// LevelDetailUpLayer: reads the drawn level's record and best score and the challenge level.
#include "challenge/LevelDetailUpLayer.h"

#include "board/GameScene.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "popups/LevelDetailLayer.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;

// Shows the goal and stars of the drawn catalogue level and goes straight on to the game. Loading
// fills the stars and the challenge level from GameData, showing fills the goal from the stored
// level, and startLevel then enters the game screen once. The caller must store the drawn level in
// GameData before calling getLayer, because loading reads it from there.
RefPtr<LevelDetailUpLayer> LevelDetailUpLayer::getLayer(int level) {
  RefPtr<LevelDetailUpLayer> popup =
      readPopup<LevelDetailUpLayer>(kRegistrationName);
  if (popup) popup->level = level;
  return popup;
}

bool LevelDetailUpLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "starLayer", engine::Layer, starLayer)
  LAYOUT_BIND_MEMBER(memberName, "lbScoreTarget", engine::Label, lbScoreTarget)
  LAYOUT_BIND_MEMBER(memberName, "lbTargetType", engine::Label, lbTargetType)
  LAYOUT_BIND_MEMBER(memberName, "lbLevel", engine::LabelBMFont, lbLevel)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void LevelDetailUpLayer::onLayoutLoaded() {
  GameData* data = GameData::getInstance();
  // The member level is still 0 while the layout loads, as getLayer sets it afterwards, so the
  // drawn level comes from GameData.
  const int drawn = data->getUpCurrentLevelTmp();
  const int stars = LevelItem::starsFor(data->getLevelItem(drawn), data->getLevelMaxScore(drawn));
  // Star sprites are tagged from 0, so a result of 2 lights tags 0 and 1.
  for (int i = 0; i < stars && starLayer; ++i)
    if (auto* star = dynamic_cast<engine::Sprite*>(starLayer->getChildByTag(i))) star->setSpriteFrameOrFile("images/dxx2.png");
  if (lbLevel) lbLevel->setString(formatText(LocalizedText("up_win_level"), data->getUpLevel()));
}

void LevelDetailUpLayer::onShown() {
  // A level without a catalogue item leaves the goal labels as they are, but the game is still
  // started below.
  if (const LevelItem* item = GameData::getInstance()->getLevelItem(level)) {
    if (lbTargetType) lbTargetType->setString(LocalizedText(LevelDetailLayer::goalTextKey(item->getPassType())));
    if (lbScoreTarget)
      lbScoreTarget->setString(LocalizedText("target_socre") + ": " + std::to_string(item->getOneStarScore()));
  }
  if (lbTitle) lbTitle->setString("");
  startLevel();
}

void LevelDetailUpLayer::onButtonTag(int tag, Node*) {
  if (tag == kClose) {
    close();
  } else if (tag == kStart) {
    startLevel();
  }
}

void LevelDetailUpLayer::startLevel() {
  // The scene changes at the next frame; a tap before then must not build a second game screen.
  if (m_started) return;
  // The flag is set before entering and is not cleared again, so one popup starts at most one
  // game.
  m_started = true;
  GameScene::enterWhenAssetsArrived();
}
