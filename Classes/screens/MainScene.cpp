// MainScene: the main menu, the first screen after start-up and the one the map's back key returns to.
#include "screens/MainScene.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Preload.h"
#include "engine/Touch.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "progress/LevelCatalog.h"
#include "progress/ShareTexts.h"
#include "screens/LevelLayer.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/OnlineParams.h"
#include "services/Sounds.h"

using engine::Node;
using engine::RefPtr;

RefPtr<MainScene> MainScene::create() { return engine::readLayoutRoot<MainScene>(kClassName, kLayoutFile); }

// Takes the names from the layout's asset list, so no menu layer has to be built to learn them.
std::vector<std::string> MainScene::picturesShown() { return engine::assetsNamedByLayout(kLayoutFile).pictures; }

// A menu that cannot be created leaves the scene empty but still valid.
RefPtr<engine::Scene> MainScene::scene() {
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (RefPtr<MainScene> layer = create()) scene->addChild(layer);
  return scene;
}

void MainScene::initLevels() { LevelCatalog::loadOnce(); }

void MainScene::initShares() { ShareTexts::loadOnce(); }

// Answers only for the menu's own selector with this layer as target; anything else gets an empty
// handler.
engine::MenuHandler MainScene::onResolveMenuItemSelector(Node* target, const std::string& selector) {
  if (target == this && selector == "onMenuClicked") return [this](Node* item) { onMenuClicked(item); };
  return {};
}

bool MainScene::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "menu", engine::Menu, menu)
  LAYOUT_BIND_MEMBER(memberName, "lbStart", engine::Label, lbStart)
  LAYOUT_BIND_MEMBER(memberName, "lbFeedback", engine::Label, lbFeedback)
  LAYOUT_BIND_MEMBER(memberName, "lbMore", engine::Label, lbMore)
  LAYOUT_BIND_MEMBER(memberName, "logo", engine::Sprite, logo)
  return false;
}

// Runs once the layout's members are bound. Loads of other nodes are ignored, so the set-up is
// done for this layer alone.
void MainScene::onNodeLoaded(Node* node) {
  if (node != this) return;
  engine::TouchDispatcher::getInstance().addBackKeyHandler([this] { return onBackKey(); }, this);
  playMusic("sounds/bg1.mp3", true);
  // The menu shows no level: the catalogue is read by the first screen that does.
  initShares();
  if (lbStart) lbStart->setString(LocalizedText("START"));
  if (lbFeedback) lbFeedback->setString(LocalizedText("feedback"));
  if (lbMore) lbMore->setString(LocalizedText("more"));
  if (logo) logo->initWithFile("logo.png");

  Node* moreItem = menu ? menu->getChildByTag(kMore) : nullptr;
  // The "more" item and its label start hidden and come back only through the flag below, so a
  // missing or low parameter leaves them off.
  if (lbMore) lbMore->setVisible(false);
  if (moreItem) moreItem->setVisible(false);
  const std::string showRate = OnlineParams::getConfigParams("showRate");
  LOG_INFO("getConfigParams showRate: %s", showRate.c_str());
  const int rateFlag = OnlineParams::getInt("showRate");
  LOG_INFO("getConfigParams rateFlag: %d", rateFlag);
  // A value of 19 keeps the item hidden, 20 shows it.
  if (rateFlag >= kShowMoreFrom) {
    if (lbMore) lbMore->setVisible(true);
    if (moreItem) moreItem->setVisible(true);
  }
  // Has to come last, because it decides by the visibility of the "more" item set just above.
  centreLowerRow();
}

void MainScene::centreLowerRow() {
  // Feedback and more share a row; with more switched off, feedback stands alone in the middle.
  Node* moreItem = menu ? menu->getChildByTag(kMore) : nullptr;
  Node* feedbackItem = menu ? menu->getChildByTag(kFeedback) : nullptr;
  // A layout with no "more" item at all counts as hidden, so feedback is centred then too.
  if (!feedbackItem || (moreItem && moreItem->isVisible())) return;
  const float middle = getContentSize().width / 2;
  feedbackItem->setPositionX(middle);
  // The label is a separate node from the menu item and has to be moved along with it.
  if (lbFeedback) lbFeedback->setPositionX(middle);
}

void MainScene::onMenuClicked(Node* item) {
  playSoundEffect("sounds/button_click.wav");
  // Without an item the tag is -1, which matches no case.
  const int tag = item ? item->getTag() : -1;
  switch (tag) {
    case kStart: {
      // Puts the scene together here instead of calling LevelLayer::scene(), because that returns
      // only the scene and the flag has to be set on the map layer, before it is added.
      RefPtr<engine::Scene> scene = engine::Scene::create();
      if (RefPtr<LevelLayer> map = LevelLayer::getLayer()) {
        map->setOpenedFromMenu(true);
        scene->addChild(map);
      }
      engine::Director::getInstance().replaceScene(scene);
      break;
    }
    case kFeedback:
      HostBridge::sendMessage("startFeedback");
      break;
    case kSettings:
      if (RefPtr<PauseLayer> settings = PauseLayer::getLayer()) addChild(settings);
      break;
    case kMore:
      HostBridge::sendMessage("startExchangeAd");
      break;
    default:
      break;
  }
}

// The menu is the root screen, so the back key ends the game here, whereas on the map it leads
// back to this menu.
bool MainScene::onBackKey() {
  engine::Director::getInstance().end();
  return true;
}
