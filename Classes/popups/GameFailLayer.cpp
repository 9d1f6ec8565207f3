// GameFailLayer: reads the current level and the lives; writes nothing.
#include "popups/GameFailLayer.h"

#include "board/GameScene.h"
#include "engine/Director.h"
#include "progress/GameData.h"
#include "screens/LevelLayer.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;

RefPtr<GameFailLayer> GameFailLayer::getLayer() {
  return readPopup<GameFailLayer>(kRegistrationName);
}

void GameFailLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(formatText(LocalizedText("game_fail_level"), GameData::getInstance()->getCurrentLevel()));
}

void GameFailLayer::onButtonTag(int tag, Node*) {
  engine::Director& director = engine::Director::getInstance();
  if (tag == kMap) {
    RefPtr<GameFailLayer> self(this);  // closing drops the parent's reference
    close();
    director.replaceScene(LevelLayer::scene());
  } else if (tag == kRetry) {
    // No life left means the map, even for an old level whose replay would cost none.
    if (GameData::getInstance()->getLifeCount() != 0) {
      director.replaceScene(GameScene::scene());
    } else {
      director.replaceScene(LevelLayer::scene());
    }
  }
}
