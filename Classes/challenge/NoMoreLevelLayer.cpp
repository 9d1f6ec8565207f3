// NoMoreLevelLayer: close, or go to the challenge map with its title at rest.
#include "challenge/NoMoreLevelLayer.h"

#include "challenge/UpLevelLayer.h"
#include "engine/Director.h"
#include "progress/GameData.h"

using engine::RefPtr;

RefPtr<NoMoreLevelLayer> NoMoreLevelLayer::getLayer(const std::string& text) {
  return readMessage<NoMoreLevelLayer>(kRegistrationName, text);
}

void NoMoreLevelLayer::onButtonTag(int tag, engine::Node*) {
  if (tag == kClose) {
    close();
  } else if (tag == kChallenge) {
    RefPtr<NoMoreLevelLayer> self(this);  // closing drops the parent's reference
    close();
    GameData::getInstance()->setUpStatus(0);
    engine::Director::getInstance().replaceScene(UpLevelLayer::scene());
  }
}
