// UpLevelLayer: the challenge map. Each return to it builds a new one that reads everything from
// GameData again; the title plays the last result's change once, since every start resets it.
#include "challenge/UpLevelLayer.h"

#include <algorithm>
#include <cstdio>

#include "board/RandomSource.h"
#include "challenge/LevelDetailUpLayer.h"
#include "challenge/UpModeLockLayer.h"
#include "coins/GetCoinsLayout.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/SpriteFrame.h"
#include "popups/AddHeartLayer.h"
#include "popups/PauseLayer.h"
#include "progress/GameData.h"
#include "screens/MapTopBar.h"
#include "progress/WallClock.h"
#include "screens/LevelLayer.h"
#include "services/Analytics.h"
#include "services/Community.h"
#include "services/CommunityAccountManager.h"
#include "services/HostBridge.h"
#include "services/LocalizedText.h"
#include "services/Sounds.h"
#include "services/TextFormat.h"
#include "services/Toast.h"

using engine::Node;
using engine::RefPtr;

namespace {

// Runs the challenge map from its layout to the start of a game. Loading binds the nodes, collects
// the buttons and fills the top bar; entering registers for touches and plays the title change.
// The layer takes touches itself and passes them to its buttons, whose clicks come back through
// onButtonClicked. The start button leads through the checks on lives and open levels to a drawn
// level and its detail popup. Challenge level, last result and drawn level live in GameData, so a
// rebuilt map picks up where the last one left off.
engine::ControlButton* buttonAt(Node* parent, int tag) {
  return parent ? dynamic_cast<engine::ControlButton*>(parent->getChildByTag(tag)) : nullptr;
}

std::string titleText(int level) { return formatText(LocalizedText("up_level_title"), level); }

}  // namespace

RefPtr<UpLevelLayer> UpLevelLayer::getLayer() {
  return engine::readLayoutRoot<UpLevelLayer>(kClassName, "UpLevelLayer.ccbi");
}

RefPtr<engine::Scene> UpLevelLayer::scene() {
  RefPtr<engine::Scene> scene = engine::Scene::create();
  // When the layout cannot be read the scene is still returned, only without the map in it.
  if (RefPtr<UpLevelLayer> layer = getLayer()) scene->addChild(layer);
  return scene;
}

std::string UpLevelLayer::shareImagePath() {
#ifdef __ANDROID__
  return "/sdcard/image-1.jpg";
#else
  std::string dir = engine::FileUtils::getInstance().getWritablePath();
  // The separator is added only to a path that lacks one; an empty path stays empty, which leaves
  // a bare file name instead of one at the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "image-1.jpg";
#endif
}

int UpLevelLayer::drawChallengeLevel(int maxLevel) {
  // Drawn among the levels that can be played, each as likely: capping a draw over every open
  // level would pile the levels past the last onto the last one.
  const int playable = std::clamp(maxLevel, 1, kLastLevel);
  // nextIndex counts from 0 and levels from 1, hence the + 1. A maxLevel of 450 is clamped to 400
  // and gives 1 to 400; a maxLevel of 0 is clamped to 1 and gives level 1.
  return RandomSource::shared().nextIndex(playable) + 1;
}

// --- layout ------------------------------------------------------------------------------------

engine::ControlHandler UpLevelLayer::onResolveControlSelector(Node* target, const std::string& selector) {
  // An empty handler tells the reader that this layer does not serve the selector.
  if (target != this || selector != "onButtonClicked") return {};
  return [this](Node* sender, engine::ControlEvent event) { onButtonClicked(sender, event); };
}

bool UpLevelLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "levels", Node, levels)
  LAYOUT_BIND_MEMBER(memberName, "layerButtons", Node, layerButtons)
  LAYOUT_BIND_MEMBER(memberName, "layerHearts", Node, layerHearts)
  LAYOUT_BIND_MEMBER(memberName, "lbCoins", engine::LabelBMFont, lbCoins)
  LAYOUT_BIND_MEMBER(memberName, "lbLeftTime", engine::Label, lbLeftTime)
  LAYOUT_BIND_MEMBER(memberName, "lbStars", engine::LabelBMFont, lbStars)
  LAYOUT_BIND_MEMBER(memberName, "lbVersion", engine::Label, lbVersion)
  LAYOUT_BIND_MEMBER(memberName, "iconNew", engine::Sprite, iconNew)
  return false;
}

// Gathers the buttons that onTouchBegan offers each touch to, in this order, so an earlier button
// wins where two overlap. It needs layerButtons and levels to be bound already. Buttons the layout
// lacks are skipped, so the list holds no null and the touch code need not test for one.
void UpLevelLayer::collectButtons() {
  Node* bar = layerButtons.get();
  for (engine::ControlButton* button : {buttonAt(bar, kCoinShop), buttonAt(bar, kSettings), buttonAt(bar, kCoinPlus),
                                        buttonAt(bar, kExchangeAd), buttonAt(bar, kLives), buttonAt(bar, kCommunity),
                                        getStartButton(), getShareButton()}) {
    if (button) m_buttons.emplace_back(button);
  }
}

void UpLevelLayer::onNodeLoaded(Node* node) {
  // Other nodes are ignored, so the set-up below is done for the map itself and not for its
  // children.
  if (node != this) return;
  GameData* data = GameData::getInstance();
  playMusic("sounds/bg1.mp3", true);
  HostBridge::sendMessage("startAd", {{"false", "show"}});
  // The back key leads to the normal level map. The lambda captures nothing, so it touches no
  // member of this layer.
  m_backKey = engine::TouchDispatcher::getInstance().addBackKeyHandler(
      [] {
        engine::Director::getInstance().replaceScene(LevelLayer::scene());
        return true;
      },
      this);
  engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("level.plist");

  collectButtons();
  Node* community = layerButtons ? layerButtons->getChildByTag(kCommunity) : nullptr;
  if (community) community->setVisible(Community::isEnabled());
  updateCoins();

  m_starTotal = MapTopBar::totalStars();
  if (lbStars) lbStars->setString(std::to_string(m_starTotal));
  if (lbVersion) lbVersion->setString(formatText(LocalizedText("app_version"), std::string(kVersion)));

  // The first tick is made by hand; otherwise hearts and time would keep the layout's placeholder
  // state until the schedule fires a second later.
  onTimeTick(0);
  schedule([this](float dt) { onTimeTick(dt); }, 1.0f, "lifeTick");

  if (iconNew) iconNew->setVisible(false);
  // This can only hide the button again, so it shows when the community is enabled and the
  // language is also zh.
  if (community && engine::Application::getInstance().getCurrentLanguage() != "zh") community->setVisible(false);
  if (CommunityAccountManager::isLoggedIn()) LOG_INFO("challenge map: leaderboard challenge level %d", data->getUpLevel());

  if (engine::ControlButton* start = getStartButton())
    start->setTitleForState(LocalizedText("up_level_start"), engine::ControlState::Normal);
  if (engine::ControlButton* share = getShareButton()) {
    share->setTitleForState(LocalizedText("up_level_share"), engine::ControlState::Normal);
    // Sharing opens at challenge level 11: at 10 the button is hidden, at 11 it is shown.
    share->setVisible(data->getUpLevel() >= kShareFromLevel);
  }
}

// The label sits two steps below levels, and both steps use tag 1, each among the children of its
// own parent. Null is returned if any step is missing or the last node is not a bitmap label, so
// callers must test the result.
engine::LabelBMFont* UpLevelLayer::getTitleLabel() const {
  Node* title = levels ? levels->getChildByTag(kTitleNode) : nullptr;
  return title ? dynamic_cast<engine::LabelBMFont*>(title->getChildByTag(kTitleLabel)) : nullptr;
}

engine::ControlButton* UpLevelLayer::getStartButton() const { return buttonAt(levels.get(), kStart); }

engine::ControlButton* UpLevelLayer::getShareButton() const { return buttonAt(levels.get(), kShare); }

void UpLevelLayer::onEnter() {
  // Registered on entering and removed on leaving, so the dispatcher does not keep sending touches
  // to a map that is off the stage.
  engine::TouchDispatcher::getInstance().addTargetedHandler(this, 0, true);
  Layer::onEnter();
  scrollLevel(0);
}

void UpLevelLayer::onExit() {
  engine::TouchDispatcher::getInstance().removeHandler(static_cast<engine::TargetedTouchHandler*>(this));
  Layer::onExit();
}

// --- title -------------------------------------------------------------------------------------

void UpLevelLayer::setTitleLevel(int level) {
  if (engine::LabelBMFont* title = getTitleLabel()) title->setString(titleText(level));
}

// GameData already holds the new challenge level, so the old one is worked out from the status. At
// level 5, status 1 fades from 4 to 5 and status 2 from 6 to 5, while status 0 shows 5 at once. At
// level 1 with status 1 the lower bound keeps the old title at 1 instead of 0. Another status
// leaves the label untouched.
void UpLevelLayer::scrollLevel(int) {
  engine::LabelBMFont* title = getTitleLabel();
  if (!title) return;
  GameData* data = GameData::getInstance();
  const int level = data->getUpLevel();
  int from = 0;
  switch (data->getUpStatus()) {
    case 0:
      setTitleLevel(level);
      return;
    case 1:
      from = std::max(level - 1, 1);
      break;
    case 2:
      from = level + 1;
      break;
    default:
      return;
  }
  setTitleLevel(from);
  // A fade still running would later write its own captured level over this one, so it is stopped
  // first.
  title->stopAllActions();
  // The text changes between the two fades, while the label is invisible; the whole change takes
  // one second.
  title->runAction(engine::Sequence::create({
      engine::FadeOut::create(kTitleFadeSeconds),
      engine::CallFunc::create([this, level](Node*) { setTitleLevel(level); }),
      engine::FadeIn::create(kTitleFadeSeconds),
  }));
}

// --- lives, coins ------------------------------------------------------------------------------

void UpLevelLayer::onTimeTick(float) { MapTopBar::tickLives(lbLeftTime.get(), layerHearts.get()); }

void UpLevelLayer::updateCoins() {
  if (lbCoins) lbCoins->setString(std::to_string(GameData::getInstance()->getCoinsCount()));
}

void UpLevelLayer::showToast(const std::string& text, double seconds) { Toast::show(this, text, seconds); }

void UpLevelLayer::onToastDismiss(Node* node) { Toast::onToastDismiss(node); }

// --- buttons -----------------------------------------------------------------------------------

void UpLevelLayer::onButtonClicked(Node* sender, engine::ControlEvent) {
  playSoundEffect("sounds/button_click.wav");
  GameData* data = GameData::getInstance();
  // A missing sender becomes -1, which no button uses, so it ends in the default case.
  switch (sender ? sender->getTag() : -1) {
    case kCoinShop:
    case kCoinPlus:
      if (RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer()) addChild(shop, kPopupDepth);
      Analytics::Plugin::logEvent("level_click_add_coins_up", {{"__ct__", std::to_string(data->getCoinsCount())}});
      break;
    case kSettings:
      if (RefPtr<PauseLayer> settings = PauseLayer::getLayer()) addChild(settings, kPopupDepth);
      break;
    case kExchangeAd:
      HostBridge::sendMessage("startExchangeAd");
      break;
    case kLives:
      if (RefPtr<AddHeartLayer> lives = AddHeartLayer::getLayer()) addChild(lives, kPopupDepth);
      Analytics::Plugin::logEvent("level_click_add_life_up", {{"__ct__", std::to_string(data->getLifeCount())}});
      break;
    case kCommunity:
      if (Community::isEnabled()) Community::show();
      break;
    case kStart:
      startChallenge();
      break;
    case kShare:
      shareStanding();
      break;
    default:
      break;
  }
}

// Order matters here: the refusals come first, and only a start that passes them draws a level and
// switches the mode. Lives are checked but not taken in this method.
void UpLevelLayer::startChallenge() {
  GameData* data = GameData::getInstance();
  // Reset even when the start is refused below, so the next map shows the title at rest instead of
  // replaying the last result.
  data->setUpStatus(0);
  if (data->getLifeCount() < 1) {
    if (RefPtr<AddHeartLayer> lives = AddHeartLayer::getLayer()) addChild(lives, kPopupDepth);
    return;
  }
  const int upLevel = data->getUpLevel();
  // The challenge may run to twice the number of levels below the highest open one. With a
  // maxLevel of 11 the limit is 20, so challenge level 20 starts and 21 is refused; with a
  // maxLevel of 1 the limit is 0 and even the first is refused.
  if (upLevel > 2 * (data->getMaxLevel() - 1)) {
    if (RefPtr<UpModeLockLayer> lock = UpModeLockLayer::getLayer(LocalizedText("up_level_up_limit")))
      addChild(lock, kMessageDepth);
    return;
  }
  int drawn = data->getUpCurrentLevelTmp();
  // A valid earlier draw is kept, so leaving the map and starting again does not swap the level
  // for another. A value out of range, such as the -1 written after a win, asks for a new draw.
  if (drawn < 1 || drawn > kLastLevel) {
    drawn = drawChallengeLevel(data->getMaxLevel());
    // Must be stored before the popup is made, because LevelDetailUpLayer reads the drawn level
    // from GameData while its layout loads.
    data->setUpCurrentLevelTmp(drawn);
  }
  data->setCurrentMode(1);
  LOG_INFO("challenge map: challenge level %d on level %d", upLevel, drawn);
  if (RefPtr<LevelDetailUpLayer> detail = LevelDetailUpLayer::getLayer(drawn)) addChild(detail);
  Analytics::Plugin::logEvent("up_level_start", {{"__ct__", std::to_string(upLevel)}});
}

void UpLevelLayer::shareStanding() {
  engine::Director& director = engine::Director::getInstance();
  const engine::Size size = director.getVisibleSize();
  const std::string imagePath = shareImagePath();
  // Stays false if the texture cannot be created or the file cannot be written, and both cases
  // then share text only.
  bool saved = false;
  if (RefPtr<engine::RenderTexture> shot = engine::RenderTexture::create(size.width, size.height)) {
    // Cleared to opaque black, since JPEG has no transparency for areas the scene leaves undrawn.
    shot->beginWithClear({0, 0, 0, 255});
    if (Node* running = director.getRunningScene()) shot->render(running);
    shot->end();
    saved = shot->saveToFile(imagePath, engine::RenderTexture::Format::JPEG);
  }
  // Without its picture the standing is still worth sharing, as text.
  if (!saved) LOG_ERROR("challenge map: the share screenshot %s could not be made; sharing the text", imagePath.c_str());
  HostBridge::sendMessage("startShare",
                          {{"to_be_called", "onShared"},
                           {"content", formatText(LocalizedText("share_up_content"), GameData::getInstance()->getUpLevel())},
                           {"imagePath", saved ? imagePath : std::string()}});
  Analytics::Plugin::logEvent("up_level_share");
}

// --- touches -----------------------------------------------------------------------------------

bool UpLevelLayer::onTouchBegan(engine::Touch* touch) {
  m_activeButton = nullptr;
  for (const RefPtr<engine::ControlButton>& button : m_buttons) {
    if (button->onTouchBegan(touch)) {
      m_activeButton = button.get();
      break;
    }
  }
  return true;
}

void UpLevelLayer::onTouchMoved(engine::Touch* touch) {
  // The active button is held weakly, so one destroyed during the touch reads as null and the move
  // is dropped.
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchMoved(touch);
}

void UpLevelLayer::onTouchEnded(engine::Touch* touch) {
  RefPtr<UpLevelLayer> self(this);  // a button may replace the scene
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchEnded(touch);
  m_activeButton = nullptr;
}

void UpLevelLayer::onTouchCancelled(engine::Touch* touch) {
  if (engine::ControlButton* button = m_activeButton.get()) button->onTouchCancelled(touch);
  m_activeButton = nullptr;
}
