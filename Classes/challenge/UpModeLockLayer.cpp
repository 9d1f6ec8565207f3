// UpModeLockLayer: a message and an OK.
#include "challenge/UpModeLockLayer.h"

using engine::RefPtr;

RefPtr<UpModeLockLayer> UpModeLockLayer::getLayer(const std::string& text) {
  return readMessage<UpModeLockLayer>(kRegistrationName, text);
}

void UpModeLockLayer::onButtonTag(int, engine::Node*) { close(); }
