// LevelDetailLayer: reads the level's record and best score; writes nothing.
#include "popups/LevelDetailLayer.h"

#include "board/GameScene.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "progress/GameData.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;


// Presents a level before it is played and starts the game from there. The stars are filled in
// when the layout loads and are counted for GameData's current level. The number, goal and target
// score wait for onShown, because getLayer sets the level only after the layout has been read.
RefPtr<LevelDetailLayer> LevelDetailLayer::getLayer(int level) {
  RefPtr<LevelDetailLayer> popup = readPopup<LevelDetailLayer>(kRegistrationName);
  if (popup) popup->level = level;
  return popup;
}

const char* LevelDetailLayer::goalTextKey(int passType) {
  // Type 1 and any unknown number fall to the score text, so the result is never null.
  switch (passType) {
    case 2: return "target_ice_complete";
    case 3: return "target_trans_complete";
    case 4: return "target_time_complete";
    case 5: return "target_fruit_complete";
    default: return "target_score_complete";
  }
}

bool LevelDetailLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "starLayer", engine::Layer, starLayer)
  LAYOUT_BIND_MEMBER(memberName, "lbScoreTarget", engine::Label, lbScoreTarget)
  LAYOUT_BIND_MEMBER(memberName, "lbTargetType", engine::Label, lbTargetType)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void LevelDetailLayer::onLayoutLoaded() {
  GameData* data = GameData::getInstance();
  const int current = data->getCurrentLevel();
  const int stars = LevelItem::starsFor(data->getLevelItem(current), data->getLevelMaxScore(current));
  // Only earned stars get the lit picture; the others keep what the layout gave them. A missing
  // star layer ends the loop at once.
  for (int i = 0; i < stars && starLayer; ++i) {
    auto* star = dynamic_cast<engine::Sprite*>(starLayer->getChildByTag(i));
    if (star) star->setSpriteFrameOrFile("images/dxx2.png");
  }
}

void LevelDetailLayer::onShown() {
  const LevelItem* item = GameData::getInstance()->getLevelItem(level);
  // A level without a record still gets its number in the title, while the goal and target score
  // keep the layout's texts.
  if (item) {
    if (lbTargetType) lbTargetType->setString(LocalizedText(goalTextKey(item->getPassType())));
    if (lbScoreTarget)
      lbScoreTarget->setString(LocalizedText("target_socre") + ": " + std::to_string(item->getOneStarScore()));
  }
  if (lbTitle) lbTitle->setString(formatText(LocalizedText("level_number"), level));
}

void LevelDetailLayer::onButtonTag(int tag, Node*) {
  if (tag == kClose) {
    close();
  } else if (tag == kStart) {
    // The popup does not close itself here; moving to the game is left to GameScene.
    GameScene::enterWhenAssetsArrived();
  }
}
