// AddHeartLayer: lives and coins are stored at once; the popup keeps nothing of its own.
#include "popups/AddHeartLayer.h"

#include "coins/NoCoinsLayout.h"
#include "engine/Log.h"
#include "popups/CoinsDisplay.h"
#include "progress/GameData.h"
#include "screens/MapTopBar.h"
#include "services/Analytics.h"
#include "services/LocalizedText.h"

using engine::Node;
using engine::RefPtr;

// Sells lives for coins, with GameData holding both counts. Once the layout is loaded, the texts
// and hearts are filled in and the buy buttons go off if lives are already full. A press arrives
// by its tag, is checked against lives first and coins second, and then either changes both counts
// or opens the no-coins prompt. After a purchase the nearest coin display above the popup is
// redrawn.
RefPtr<AddHeartLayer> AddHeartLayer::getLayer() {
  return readPopup<AddHeartLayer>(kRegistrationName);
}

bool AddHeartLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "lbInfo", engine::Label, lbInfo)
  LAYOUT_BIND_MEMBER(memberName, "layerHearts", engine::Layer, layerHearts)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void AddHeartLayer::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("get_heart"));
  if (lbInfo) lbInfo->setString(LocalizedText("heart_info"));
  MapTopBar::showLives(layerHearts.get());
  if (GameData::getInstance()->getLifeCount() >= GameData::kMaxLives) disableBuying();
}

void AddHeartLayer::disableBuying() {
  for (int tag : {kFill, kOne})
    if (engine::ControlButton* button = getButtonByTag(tag)) button->setEnabled(false);
}

// The prompt is added to the parent, not to this popup, which stays open beneath it.
void AddHeartLayer::openNoCoins() {
  if (engine::Node* parent = getParent())
    if (RefPtr<NoCoinsLayout> prompt = NoCoinsLayout::getLayer()) parent->addChild(prompt, kNoCoinsDepth);
}

void AddHeartLayer::refreshOpenerCoins() {
  if (CoinsDisplay* display = CoinsDisplay::findFrom(getParent())) display->updateCoins();
}

void AddHeartLayer::onButtonTag(int tag, Node*) {
  GameData* data = GameData::getInstance();
  switch (tag) {
    case kClose:
      close();
      break;
    case kFill:
      Analytics::Plugin::logEvent("add_heart", {{"type", "full"}});
      // The buttons are switched off only on loading and after a one-life purchase, so the count
      // is read again before charging.
      if (data->getLifeCount() >= GameData::kMaxLives) break;
      // Exactly 50 coins are enough and leave 0; with 49 the prompt opens and nothing is charged.
      if (data->getCoinsCount() < kFillPrice) {
        openNoCoins();
        break;
      }
      data->setLifeCount(GameData::kMaxLives);
      data->addCoinsCount(-kFillPrice);
      Analytics::Item::onPurchase("heart5", 1, kFillPrice);
      // Comes before close() because the display is looked up through the parent.
      refreshOpenerCoins();
      close();
      break;
    case kOne:
      Analytics::Plugin::logEvent("add_heart", {{"type", "one"}});
      if (data->getLifeCount() >= GameData::kMaxLives) break;
      if (data->getCoinsCount() < kOnePrice) {
        openNoCoins();
        break;
      }
      data->addLifeCount(1);
      data->addCoinsCount(-kOnePrice);
      Analytics::Item::onPurchase("heart", 1, kOnePrice);
      refreshOpenerCoins();
      // A single life keeps the popup open, so its hearts are redrawn and buying stops once the
      // maximum is reached.
      MapTopBar::showLives(layerHearts.get());
      if (data->getLifeCount() >= GameData::kMaxLives) disableBuying();
      break;
    default:
      break;
  }
}
